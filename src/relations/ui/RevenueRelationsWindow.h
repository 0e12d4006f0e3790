#pragma once

#include <QDialog>

#include "relations/RevenueRelations.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class RelationGrid;
struct WindowContext;

// The revenue relationships: the budget revenue cards' SAGRES codes and send
// marks, or the revenue deductions' codes, one mode per window, with the
// code picker RevenueCodePicker on F2.
// Host form: TFM9
class RevenueRelationsWindow : public QDialog {
    Q_OBJECT

public:
    using Mode = RevenueRelations::Mode;

    RevenueRelationsWindow(WindowContext &context, Mode mode, QWidget *parent = nullptr);
    ~RevenueRelationsWindow() override;

    Mode mode() const { return m_editor.mode(); }
    RevenueRelations &editor() { return m_editor; }
    QLabel *lblTitulo() const { return m_title; }
    QComboBox *cbEntidade() const { return m_entity; }
    QPushButton *btnFiltrar() const { return m_filter; }
    QTabWidget *pages() const { return m_pages; }
    RelationGrid *grid() const; // the grid of the mode's page
    QPushButton *btnMarcarTodos() const { return m_markAll; }
    QPushButton *btnDesmarcarTodos() const { return m_unmarkAll; }
    QPushButton *btnClassificacao() const { return m_classify; }
    QMenu *menuReceita() const { return m_menu; }
    QLabel *lblAviso() const { return m_notice; }
    QLabel *lblStatus() const; // the band under the mode's grid
    QPushButton *btnSalvar() const { return m_save; }
    QPushButton *btnVoltar() const { return m_back; }

    void filtrar();
    void marcarTodos(bool mark);
    // The context menu's entries: mark, back to the first row, save.
    void marcarTodosItens(bool mark);
    void classificacaoAutomatica();
    void salvar();
    // F2 on the grid: the picker for the current row.
    void relacionar();

    static QString topText(Mode mode);
    static QString caption(Mode mode);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildRevenuePage();
    QWidget *buildDeductionPage();
    RelationGrid *makeGrid(QWidget *parent, const QList<QPair<QString, QString>> &columns);
    void loadList();
    bool openRows(bool filtered, std::optional<int> empresa);
    void refreshStatus();

    WindowContext &m_context;
    RevenueRelations m_editor;
    QList<RevenueRelations::EntityItem> m_items;
    QLabel *m_title = nullptr, *m_notice = nullptr;
    QComboBox *m_entity = nullptr;
    QPushButton *m_filter = nullptr;
    QTabWidget *m_pages = nullptr;
    RelationGrid *m_revenueGrid = nullptr, *m_deductionGrid = nullptr;
    QLabel *m_revenueStatus = nullptr, *m_deductionStatus = nullptr;
    QPushButton *m_markAll = nullptr, *m_unmarkAll = nullptr, *m_classify = nullptr;
    QMenu *m_menu = nullptr;
    QPushButton *m_save = nullptr, *m_back = nullptr;
    bool m_shown = false;
};
