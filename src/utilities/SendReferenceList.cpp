/*
 * Runs the edit-and-save cycle of the send-reference lists and supplies the statements and
 * messages for their two uses, bank accounts and sent suppliers. The constructor sets up the row
 * set from a Definition. open replaces the statement, setAll writes one value into each row, save
 * posts and applies the pending edits, and discard drops them. Refusals the row set reports during
 * an apply are gathered in m_refusals and shown when the apply fails with no error of its own.
 */
#include "utilities/SendReferenceList.h"

#include <QDate>
#include <QRegularExpression>

#include "data/Sql.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"

bool SendReferenceList::isBlank(const QVariant &value)
{
    // A variant holding a date is judged by the date's validity, so a cleared date field counts as
    // blank. Any other value is blank when its text is only whitespace.
    if (value.isNull() || !value.isValid())
        return true;
    if (value.typeId() == QMetaType::QDate)
        return !value.toDate().isValid();
    return value.toString().trimmed().isEmpty();
}

SendReferenceList::SendReferenceList(HostDatabase &dm, UserDialogs &dialogs, Definition definition)
    : m_dm(dm), m_dialogs(dialogs), m_def(std::move(definition)), m_rows(dm.connection())
{
    m_rows.setUpdateTable(m_def.updateTable);
    m_rows.setKeyFields(m_def.keyFields);
    m_rows.setDisplayOnlyFields(m_def.displayOnlyFields);
    // No trigger changes these rows: what was sent is what is stored.
    m_rows.setReadBack(false);
    // Collects the message of each row the database refuses while applying. save empties the list
    // before every apply, so only the last apply's refusals remain.
    m_rows.setApplyErrorHandler([this](const QString &message) { m_refusals << message; });
}

bool SendReferenceList::open(const QString &statement)
{
    m_rows.close();
    // An empty statement falls back to the definition's, so open() with no argument brings back
    // the list as first shown.
    m_rows.setStatement(statement.isEmpty() ? m_def.statement : statement);
    if (m_rows.open())
        return true;
    m_dm.handleDatabaseError(m_rows.lastError());
    return false;
}

bool SendReferenceList::setAll(const QVariant &value, const QString &invalidMessage)
{
    if (isBlank(value)) {
        m_dialogs.message(SendReferences::caption(), invalidMessage, UserDialogs::Icon::Warning);
        return false;
    }
    if (!m_rows.isOpen() || m_rows.isEmpty())
        return true;
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        // Each row is posted before the next one is visited. On the first failure only the current
        // edit is cancelled, and rows already posted keep the new value as pending changes.
        if (!m_rows.seek(row) || !m_rows.edit() || !m_rows.setValue(m_def.referenceField, value) || !m_rows.post()) {
            m_rows.cancel();
            m_dm.handleDatabaseError(m_rows.lastError());
            return false;
        }
    }
    return true;
}

bool SendReferenceList::save()
{
    if (!m_rows.isOpen())
        return false;
    // Posting first turns a row still being edited into a pending change, so it is part of the
    // apply.
    if (!m_rows.post()) {
        m_dm.handleDatabaseError(m_rows.lastError());
        return false;
    }
    m_refusals.clear();
    const SaveResult result = [this] {
        const UserDialogs::Busy busy(m_dialogs);
        return saveChanges(m_rows);
    }();
    if (result.ok()) {
        m_dialogs.message(SendReferences::caption(), SendReferences::savedMessage(), UserDialogs::Icon::Information);
        return true;
    }
    // The rows stay pending; the user corrects them and saves again.
    if (!result.error.isEmpty())
        m_dm.handleDatabaseError(result.error);
    else if (!m_refusals.isEmpty())
        m_dm.handleDatabaseError(m_refusals.first());
    return false;
}

void SendReferenceList::discard()
{
    // The edit in progress is cancelled first, then the pending changes, then the list is closed.
    m_rows.cancel();
    m_rows.cancelUpdates();
    m_rows.close();
}

namespace SendReferences {

QString caption()
{
    return QStringLiteral("Atenção");
}

QString savedMessage()
{
    return QStringLiteral("Informações Salvas Com Sucesso!");
}

} // namespace SendReferences

namespace CurrentAccounts {

namespace {

// Has no WHERE and no ORDER BY, so filterStatement can append its condition. It lists the same
// columns as baseStatement.
const QString Columns = QStringLiteral(
    "SELECT C.BANCO, C.AGENCIA, C.CONTA, C.BALCO, C.RECUR, C.DT_INSERIR, C.EMPRESA, E.NOME FROM DESCON C INNER JOIN "
    "TABEMPRESA E ON E.EMPRESA = C.EMPRESA ");

} // namespace

SendReferenceList::Definition definition()
{
    // Rows are written to DESCON by CONTA alone. NOME comes through the TABEMPRESA join and is
    // display-only, so it is never written.
    return {baseStatement(), QStringLiteral("DESCON"), {QStringLiteral("CONTA")}, {QStringLiteral("NOME")},
            QStringLiteral("DT_INSERIR")};
}

QString baseStatement()
{
    return QStringLiteral("SELECT C.BANCO, C.AGENCIA, C.CONTA, C.BALCO, C.RECUR, C.DT_INSERIR, C.EMPRESA, E.NOME\n"
                          "FROM DESCON C\n"
                          "INNER JOIN TABEMPRESA E ON E.EMPRESA = C.EMPRESA\n"
                          "order by C.CONTA");
}

QString filterStatement(const QString &account, int entity)
{
    // The typed text goes in as a quoted literal, never as statement text.
    QString condition = QStringLiteral(" WHERE C.CONTA LIKE ") + Sql::quote(QLatin1Char('%') + account + QLatin1Char('%'));
    // An entity of 0 (the consolidated item) or below adds no condition. Account "12" with entity
    // 3 adds LIKE on the quoted %12% and C.EMPRESA=3.
    if (entity > 0)
        condition += QStringLiteral(" AND C.EMPRESA=") + QString::number(entity) + QLatin1Char(' ');
    return Columns + condition + QStringLiteral(" order by C.CONTA");
}

QString invalidDateMessage()
{
    return QStringLiteral("Data Inválida!");
}

} // namespace CurrentAccounts

namespace SentSuppliers {

SendReferenceList::Definition definition()
{
    // The list reads one table only, so no column is display-only. Rows are written by CPFCNPJ.
    return {baseStatement(), QStringLiteral("SAGRES_FORNECEDOR"), {QStringLiteral("CPFCNPJ")}, {},
            QStringLiteral("REF")};
}

QString baseStatement()
{
    return QStringLiteral("SELECT * FROM SAGRES_FORNECEDOR ORDER BY REF, NOME");
}

QString filterStatement(const QString &cpfCnpj, const QString &name)
{
    // NOT REF IS NULL keeps only suppliers that already have a reference. The CPF/CNPJ is trimmed
    // before filtering but the name is used as typed.
    QString sql = QStringLiteral("SELECT * FROM SAGRES_FORNECEDOR WHERE NOT REF IS NULL ");
    const QString digits = cpfCnpj.trimmed();
    if (!digits.isEmpty())
        sql += QStringLiteral(" AND CPFCNPJ LIKE ") + Sql::quote(QLatin1Char('%') + digits + QLatin1Char('%'));
    if (!name.isEmpty())
        sql += QStringLiteral(" AND NOME LIKE ") + Sql::quote(QLatin1Char('%') + name + QLatin1Char('%'));
    return sql + QStringLiteral(" ORDER BY REF, NOME");
}

QString invalidReferenceMessage()
{
    return QStringLiteral("Referência Inválida!");
}

QString referenceRefusal(const QString &typed)
{
    // A REF left empty is the save's to refuse (the column takes no null).
    if (typed.isEmpty())
        return QString();
    // Accepts months 01 to 12 followed by any four digits. A one-digit month, month 13 or a
    // two-digit year is refused.
    static const QRegularExpression month(QStringLiteral("^(0[1-9]|1[0-2])\\.[0-9]{4}$"));
    if (month.match(typed).hasMatch())
        return QString();
    return QStringLiteral("Referência Inválida: ") + typed
           + QStringLiteral("!\r\rDigite o Mês e o Ano no Formato MM.AAAA. A Célula Fica com o Valor Anterior.");
}

} // namespace SentSuppliers
