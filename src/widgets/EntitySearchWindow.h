#pragma once

#include "widgets/ListWindow.h"

class QCheckBox;
class QTableView;
class RowSetGrid;
class HostDatabase;

// Entity search: the accounting entities of host types 1 and 2 (all of them
// with "Mostrar Todas Entidades"); result 1 leaves the chosen row current for
// the caller to read, result 2 is "Voltar".
// Host form: TFrmPesquisaEmpresa
class EntitySearchWindow : public ListWindow {
    Q_OBJECT

public:
    explicit EntitySearchWindow(HostDatabase &dm, QWidget *parent = nullptr);

    static QString typesStatement();
    static QString allStatement();

    // The current row of the list.
    QVariant EMPRESA() const;
    QVariant NOME() const;
    QVariant CODAUDESP() const;

    RowSet &list() { return rows(); }
    QTableView *grid() const;
    QCheckBox *mostrarTodas() const { return m_all; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reopen(const QString &statement);

    HostDatabase &m_dm;
    RowSetGrid *m_grid;
    QCheckBox *m_all;
};
