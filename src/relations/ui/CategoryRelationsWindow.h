#pragma once

#include <QDialog>

#include "relations/CategoryRelations.h"

class QLabel;
class QMenu;
class QPushButton;
class RelationGrid;
struct WindowContext;

// "Relacionamento das Categorias Econômicas - SAGRES": the SAGRES code of
// each economic category the commitments use, typed through the code's mask
// or picked from the court's sub-elements with SubElementPicker.
// Host form: TFrmRelacionarCATEC
class CategoryRelationsWindow : public QDialog {
    Q_OBJECT

public:
    explicit CategoryRelationsWindow(WindowContext &context, QWidget *parent = nullptr);
    ~CategoryRelationsWindow() override;

    CategoryRelations &editor() { return m_editor; }
    RelationGrid *grid() const { return m_grid; }
    QLabel *lblTitulo() const { return m_title; }
    QMenu *menuGrid() const { return m_menu; }
    QPushButton *btnSalvar() const { return m_save; }
    QPushButton *btnCancelar() const { return m_cancel; }

    void salvar();
    void localizar();
    void limparCategoria();
    // What typing into "Categoria TCE" does.
    void codigoDigitado(int row, const QString &code);

    static QString caption();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void open();

    WindowContext &m_context;
    CategoryRelations m_editor;
    RelationGrid *m_grid;
    QLabel *m_title;
    QMenu *m_menu;
    QPushButton *m_save, *m_cancel;
    bool m_shown = false;
};
