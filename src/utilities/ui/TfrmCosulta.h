#pragma once

#include <QDialog>

#include "data/RowSet.h"

class QLineEdit;
class QPushButton;
class QTableView;
class RowSetModel;
class Tdm;

// The generic query window: lists the rows of a base statement, searches one
// column for the typed text, and leaves the chosen row current for the caller,
// who reads its result field by name after an OK result.
class TfrmCosulta : public QDialog {
    Q_OBJECT

public:
    explicit TfrmCosulta(Tdm &dm, QWidget *parent = nullptr);
    ~TfrmCosulta() override;

    // The base statement, and the search prefix (a column condition ending in "LIKE ").
    void setFiltro(const QString &filtro) { m_filtro = filtro; }
    void setCampo(const QString &campo) { m_campo = campo; }
    QString filtro() const { return m_filtro; }
    QString campo() const { return m_campo; }

    // The chosen row's value of field; null when no row is chosen.
    QVariant resultado(const QString &field) const;

    void pesquisar();

    RowSet &rows() { return m_result; }
    QLineEdit *edtPesquisa() const { return m_text; }
    QPushButton *btnPesquisar() const { return m_search; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnVoltar() const { return m_back; }
    QTableView *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();

    Tdm &m_dm;
    QString m_filtro;
    QString m_campo;
    RowSet m_result;
    RowSetModel *m_model;
    QTableView *m_grid;
    QLineEdit *m_text;
    QPushButton *m_search, *m_ok, *m_back;
    bool m_shown = false;
};
