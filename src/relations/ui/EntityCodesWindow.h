#pragma once

#include <QDialog>

#include "data/RowSet.h"

class QLabel;
class QPushButton;
class RelationGrid;
struct WindowContext;

// "Relacionamento das Entidades Contábeis (ZELT - SAGRES)": each entity's
// SAGRES code and the budget unit that represents it, typed in the grid or
// picked with the unit search from "Cod. Unidade".
// Host form: TFSagreEntidade
class EntityCodesWindow : public QDialog {
    Q_OBJECT

public:
    explicit EntityCodesWindow(WindowContext &context, QWidget *parent = nullptr);
    ~EntityCodesWindow() override;

    RelationGrid *grid() const { return m_grid; }
    QLabel *lblTitulo() const { return m_title; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnVoltar() const { return m_back; }
    RowSet &rows() { return m_rows; }

    void ok();
    // The "..." button of "Cod. Unidade" on a row of the grid.
    void pesquisarUnidade(int row);

    static QString caption();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    WindowContext &m_context;
    RowSet m_rows;
    RelationGrid *m_grid;
    QLabel *m_title;
    QPushButton *m_ok, *m_back;
};
