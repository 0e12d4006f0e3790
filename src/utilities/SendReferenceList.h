#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/RowSet.h"

class HostDatabase;
class UserDialogs;

// A list of register rows whose send reference the user moves by hand: the
// bank accounts (DESCON.DT_INSERIR) and the suppliers already sent
// (SAGRES_FORNECEDOR.REF). Edits stay in the row set until saved; reopening
// the list (a new filter) drops what was not saved.
class SendReferenceList {
public:
    struct Definition {
        QString statement;             // the list as first shown
        QString updateTable;           // written by key only
        QStringList keyFields;
        QStringList displayOnlyFields; // joined columns, never written
        QString referenceField;        // the column "Alterar Todas" sets
    };

    SendReferenceList(HostDatabase &dm, UserDialogs &dialogs, Definition definition);

    RowSet &rows() { return m_rows; }
    UserDialogs &dialogs() const { return m_dialogs; }
    const Definition &definition() const { return m_def; }

    // Opens the list with statement (the first statement when empty). A
    // database error is shown and leaves the list closed.
    bool open(const QString &statement = QString());

    // "Alterar Todas": sets the reference of every listed row, first to last,
    // and leaves the cursor on the last one; nothing is saved. An empty or
    // invalid value shows invalidMessage instead and changes nothing.
    bool setAll(const QVariant &value, const QString &invalidMessage);

    // Posts the edited row and applies every pending change in one
    // transaction. None refused: commit and "Informações Salvas Com Sucesso!".
    // Some refused: rollback, every change stays pending for another save and
    // the database's reason is shown. True when committed.
    bool save();

    // "Voltar": drops the edit and every pending change and closes the list.
    void discard();

    // No reference chosen: null, empty text or no real date.
    static bool isBlank(const QVariant &value);

private:
    HostDatabase &m_dm;
    UserDialogs &m_dialogs;
    Definition m_def;
    RowSet m_rows;
    QStringList m_refusals; // database messages of the last apply
};

namespace SendReferences {

QString caption();      // "Atenção"
QString savedMessage(); // "Informações Salvas Com Sucesso!"

} // namespace SendReferences

// BankAccountReferenceWindow's list: every bank account with its entity.
namespace CurrentAccounts {

SendReferenceList::Definition definition();
QString baseStatement();
// "Filtrar": accounts whose number contains account (as typed); entity 0
// means every entity.
QString filterStatement(const QString &account, int entity);
QString invalidDateMessage(); // "Data Inválida!"

} // namespace CurrentAccounts

// SupplierReferenceWindow's list: the suppliers already sent.
namespace SentSuppliers {

SendReferenceList::Definition definition();
QString baseStatement();
// "Filtrar": sent suppliers whose CPF/CNPJ and name contain what was typed;
// a blank field does not filter.
QString filterStatement(const QString &cpfCnpj, const QString &name);
QString invalidReferenceMessage(); // "Referência Inválida!"
// Why a REF typed in the list is refused (it must be a month as MM.YYYY);
// empty when it is one, or empty.
QString referenceRefusal(const QString &typed);

} // namespace SentSuppliers
