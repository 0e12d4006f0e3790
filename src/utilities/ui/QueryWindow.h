#pragma once

#include "widgets/ListWindow.h"

class QLineEdit;
class QPushButton;
class QTableView;
class RowSetGrid;
class RowSetModel;
class HostDatabase;

// The generic query window: lists the rows of a base statement, searches one
// column for the typed text, and leaves the chosen row current for the caller,
// who reads its result field by name after an OK result.
// Host form: TfrmCosulta
class QueryWindow : public ListWindow {
    Q_OBJECT

public:
    explicit QueryWindow(HostDatabase &dm, QWidget *parent = nullptr);

    // The base statement, and the search prefix (a column condition ending in "LIKE ").
    void setFiltro(const QString &filtro) { m_filtro = filtro; }
    void setCampo(const QString &campo) { m_campo = campo; }
    QString filtro() const { return m_filtro; }
    QString campo() const { return m_campo; }

    // The chosen row's value of field; null when no row is chosen.
    QVariant resultado(const QString &field) const;

    void pesquisar();

    using ListWindow::rows;
    QLineEdit *edtPesquisa() const { return m_text; }
    QPushButton *btnPesquisar() const { return m_search; }
    QTableView *grid() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();

    HostDatabase &m_dm;
    QString m_filtro;
    QString m_campo;
    RowSetModel *m_model;
    RowSetGrid *m_grid;
    QLineEdit *m_text;
    QPushButton *m_search;
    bool m_shown = false;
};
