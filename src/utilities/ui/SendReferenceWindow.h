#pragma once

#include <QDialog>
#include <QList>

#include "widgets/RowSetGrid.h"
#include "utilities/SendReferenceList.h"

class QLabel;
class QPushButton;
class QTableView;
class RowSetModel;
class HostDatabase;
class UserDialogs;

// The window both send-reference lists share: a title band, the filter band
// the subclass fills, the grid, the band that sets the reference of every
// listed row ("Alterar Todas"), and "&Salvar" / "&Voltar" (also Esc and the
// title bar's close button, which discard what was not saved).
class SendReferenceWindow : public QDialog {
    Q_OBJECT

public:
    ~SendReferenceWindow() override;

    SendReferenceList &list() { return m_list; }
    QTableView *grid() const { return m_grid; }
    RowSetModel *model() const { return m_model; }
    QPushButton *btnFiltrar() const { return m_filtrar; }
    QPushButton *btnAlterarTodas() const { return m_alterarTodas; }
    QPushButton *btnSalvar() const { return m_salvar; }
    QPushButton *btnVoltar() const { return m_voltar; }

    void filtrar();
    void alterarTodas();
    void salvar();
    void voltar();

    void reject() override;

protected:
    struct Layout {
        QString caption;
        QString heading;
        QWidget *filters = nullptr;   // the filter fields, left of "Filtrar"
        QWidget *reference = nullptr; // where the reference for every row is chosen
        QString note;
        QString highlightEmptyField;
        QList<GridColumn> columns;
    };

    SendReferenceWindow(HostDatabase &dm, UserDialogs &dialogs, SendReferenceList::Definition definition, QWidget *parent);
    void build(const Layout &layout);

    HostDatabase &dm() { return m_dm; }
    // The statement "Filtrar" reopens the list with.
    virtual QString filterStatement() const = 0;
    // The value "Alterar Todas" gives every row; null when none was chosen.
    virtual QVariant chosenReference() const = 0;
    virtual QString invalidReferenceMessage() const = 0;
    // Why text typed in a cell of field is refused; empty when it is taken.
    virtual QString cellRefusal(const QString &field, const QString &typed) const
    {
        (void)field;
        (void)typed;
        return QString();
    }
    // Filled on show, before the list opens.
    virtual void prepare() {}

    void showEvent(QShowEvent *event) override;

private:
    void commitEditor();
    void reopen(const QString &statement);
    void refreshGrid(int row);

    HostDatabase &m_dm;
    SendReferenceList m_list;
    Layout m_layout;
    RowSetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_filtrar = nullptr;
    QPushButton *m_alterarTodas = nullptr;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_voltar = nullptr;
    bool m_shown = false;
};
