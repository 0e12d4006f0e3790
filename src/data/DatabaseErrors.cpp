/*
 * Turns one database error message into the dialogs the user sees. Each rule looks for its keyword
 * in an ASCII-upper-cased copy of the message and shows its own dialog, so one message can raise
 * several dialogs. The lock rule asks a LockCheck, which hostLockCheck builds by opening a
 * separate connection to read the host's lock columns. When no rule matched, or the lock check
 * itself failed, the message falls back to DatabaseFailure's classification. A deadlock ends the
 * program only after every other dialog has been shown.
 */
#include "data/DatabaseErrors.h"

#include "data/Connections.h"
#include "data/DatabaseFailure.h"
#include "data/DbSettings.h"
#include "base/UserDialogs.h"

#include "data/Sql.h"

namespace {

// Line separators in the dialog texts; two in a row leave an empty line between parts.
const QString CR = QStringLiteral("\r");
const QString CR2 = QStringLiteral("\r\r");

// From where keyword starts up to and including the next double quote, or to
// the end; taken from the message as received, located in its capitalised form.
QString detailFrom(const QString &message, const QString &upper, const QString &keyword)
{
    // The keyword is found in the upper-cased copy, and that index is then used in the original.
    // This works because upperAscii changes characters one for one and keeps the length.
    const qsizetype start = upper.indexOf(keyword);
    // With no keyword the detail is only a line break, so the dialog still ends with its label.
    if (start < 0)
        return QStringLiteral("\n");
    // For a message mentioning "FK_ITEM" on a table, the search starts at F and stops at the
    // closing quote, giving FK_ITEM followed by that quote.
    const qsizetype quote = message.indexOf(QLatin1Char('"'), start);
    const QString part = quote < 0 ? message.mid(start) : message.mid(start, quote - start + 1);
    return QStringLiteral("\n") + part;
}

} // namespace

// Shifts only a to z down by the distance from 'a' to 'A'; every other character, accented ones
// included, is copied unchanged, so indices match the input.
QString upperAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

bool handleDatabaseError(const QString &message, UserDialogs &dialogs, const LockCheck &lockCheck)
{
    const QString u = upperAscii(message);
    const QString caption = QStringLiteral("Erro");
    const QString attention = QStringLiteral("Atenção!!! ") + CR2;
    // shown is what the function returns; applied records that some rule produced a dialog;
    // lockCheckFailed sends the lock rule to the fallback; deadlock delays endProgram to the end.
    bool shown = false;
    bool applied = false;
    bool lockCheckFailed = false;
    bool deadlock = false;

    // Every rule except the deadlock one goes through here, which marks the message as handled.
    auto show = [&](const QString &text) {
        dialogs.message(caption, text, UserDialogs::Icon::Error);
        shown = true;
        applied = true;
    };

    // Pending events are processed before the warning. The raw message is shown after the fixed
    // text so the user can report it.
    if (u.contains(QLatin1String("DEADLOCK"))) {
        dialogs.processEvents();
        dialogs.message(QStringLiteral("Atenção"),
                        QStringLiteral("Ocorreram Problemas e o sistema será finalizado!") + CR2
                            + QStringLiteral("Tente novamente! Se persistir o problema entre em contato com seu "
                                             "representante ou suporte técnico, informando o problema abaixo.")
                            + CR2 + QStringLiteral("Descrição do problema: ") + CR + message,
                        UserDialogs::Icon::Warning);
        // The program is not ended here, so the rules below still get to show their dialogs.
        shown = applied = deadlock = true;
    }
    if (u.contains(QLatin1String("VALOR_MENOR_ANULADO"))) {
        show(attention
             + QStringLiteral("Erro de checagem! Com essa alteração o valor poderá ficar negativo devido já existir "
                              "uma anulação! ")
             + CR + QStringLiteral("A Operação será cancelada.") + CR2 + QStringLiteral(" Checagem:")
             + detailFrom(message, u, QStringLiteral("VALOR_MENOR_ANULADO")));
    }
    // Matches "FK_" anywhere in the message, so a constraint name containing it is enough.
    if (u.contains(QLatin1String("FK_"))) {
        show(attention
             + QStringLiteral("Existem Registros que dependem do Registro que você está tentando alterar ou excluir...")
             + CR + QStringLiteral("A Operação será cancelada.") + CR2 + QStringLiteral(" Erro de chave estrangeira:")
             + detailFrom(message, u, QStringLiteral("FK_")));
    }
    // This dialog appends the upper-cased copy u, not the message as received.
    if (u.contains(QLatin1String("UNIQUE INDEX")) || u.contains(QLatin1String("PK_"))) {
        show(attention + QStringLiteral("Violação de Chave Primária! Registro já Existe...") + CR2
             + QStringLiteral("A Operação será cancelada.") + CR + u);
    }
    if (u.contains(QLatin1String("MUST HAVE A VALUE"))) {
        show(attention + QStringLiteral("Campo de Preencimento Obrigatório!!!") + CR2
             + QStringLiteral("Favor Informar um Valor"));
    }
    if (u.contains(QLatin1String("COLUMN UNKNOWN"))) {
        show(attention + QStringLiteral("Campo não encontrado na Tabela do Banco de Dados...") + CR
             + QStringLiteral("Efetuar Atualização do TABDEF...") + CR2
             + QStringLiteral("Pode ser Necessário Atualizar o Banco do Exercicio Anterior") + CR2
             + QStringLiteral("Erro Campo Não Encontrado:") + u);
    }
    // The patterns keep lower-case accented letters because upperAscii leaves them alone:
    // "Operação" becomes "OPERAçãO".
    if (u.contains(QStringLiteral("OPERAçãO NãO PERMITIDA, BANCO DE DADOS BLOQUEADO!"))
        || u.contains(QStringLiteral("FALHA CATASTRóFICA"))) {
        // An empty lockCheck counts as a failed check, the same as a check that returns nullopt.
        const std::optional<DatabaseLock> lock = lockCheck ? lockCheck() : std::nullopt;
        if (!lock) {
            lockCheckFailed = true;
        } else if (lock->bloqBanco == QLatin1String("S")) {
            show(attention + QStringLiteral("Operação não permitida, banco de dados bloqueado para manutenção!") + CR2
                 + QStringLiteral("A Operação será cancelada.") + CR2
                 + QStringLiteral("Usuário responsável pelo bloqueio: ") + lock->bloqNome + CR
                 + QStringLiteral("Mensagem do usuário: ") + lock->bloqMsg + CR2 + QStringLiteral("Erro:") + message);
        } else {
            show(message);
        }
    }
    // Also runs when the lock rule matched but could not read the lock, even if an earlier rule
    // already showed a dialog.
    if (!applied || lockCheckFailed) {
        // The client library's English words alone do not tell the user that
        // the server went away; on a connection already open any network
        // failure means that.
        const DatabaseFailure::Cause cause = DatabaseFailure::classify(message);
        if (cause == DatabaseFailure::Cause::ConnectionLost || cause == DatabaseFailure::Cause::Unreachable)
            show(DatabaseFailure::connectionLostMessage(message));
        else
            show(QStringLiteral("Ocorreram Problemas...") + CR + message);
    }

    // Exit code 1, reached after all dialogs above have been shown.
    if (deadlock)
        dialogs.endProgram(1);
    return shown;
}

// The lambda owns the path function and a copy of settings. Each call asks for the path again, so
// a changed INI is picked up.
LockCheck hostLockCheck(std::function<QString()> databasePath, const DbSettings &settings)
{
    return [databasePath = std::move(databasePath), settings]() -> std::optional<DatabaseLock> {
        const QString path = databasePath ? databasePath() : QString();
        // An empty path or a missing path function means the check failed (nullopt), not that the
        // database is unlocked.
        if (path.isEmpty())
            return std::nullopt;
        // A connection named "lockcheck" of its own, so the lock can be read even when the failing
        // connection cannot be used.
        Connections::Scoped conn(QStringLiteral("lockcheck"), path, settings);
        if (!conn.isOpen())
            return std::nullopt;
        Sql::Query q(conn.db());
        // Reads the first row of CADCLI only; a table with no rows counts as a failed check.
        if (!q.exec(QStringLiteral("SELECT BLOQBANCO, BLOQNOME, BLOQMSG FROM CADCLI")) || !q.next())
            return std::nullopt;
        return DatabaseLock{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    };
}
