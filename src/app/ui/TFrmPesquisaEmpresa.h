#pragma once

#include <QDialog>

#include <memory>

#include "data/RowSet.h"

class QCheckBox;
class QPushButton;
class QTableView;
class RowSetModel;
class Tdm;

// Entity search: the accounting entities of host types 1 and 2 (all of them
// with "Mostrar Todas Entidades"); result 1 leaves the chosen row current for
// the caller to read, result 2 is "Voltar".
class TFrmPesquisaEmpresa : public QDialog {
    Q_OBJECT

public:
    explicit TFrmPesquisaEmpresa(Tdm &dm, QWidget *parent = nullptr);
    ~TFrmPesquisaEmpresa() override;

    static QString typesStatement();
    static QString allStatement();

    // The current row of the list.
    QVariant EMPRESA() const;
    QVariant NOME() const;
    QVariant CODAUDESP() const;

    RowSet &list() { return m_list; }
    QTableView *grid() const { return m_grid; }
    QCheckBox *mostrarTodas() const { return m_all; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnVoltar() const { return m_back; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reopen(const QString &statement);
    void syncCursor();

    Tdm &m_dm;
    RowSet m_list;
    RowSetModel *m_model;
    QTableView *m_grid;
    QCheckBox *m_all;
    QPushButton *m_ok, *m_back;
};
