/*
 * Keeps the four repair targets in a static table and builds and runs their statements.
 * executeRepair checks the reference and the code, then runs the target's check statement to prove
 * the register exists. It next runs the update that sets DT_INSERIR to the first day of the chosen
 * month and reports the outcome in a dialog. A numeric code passes through cardNumber before it
 * enters either statement, and a text code goes through Sql::quote.
 */
#include "utilities/ReferenceRepair.h"

#include <QRegularExpression>

#include "config/LaunchContract.h"
#include "data/Sql.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"

namespace {

// The arguments are positional: the brace list fills RepairTarget in its declaration order, so a
// new member means changing this helper and every call in the same order.
RepairTarget target(const QString &name, const QString &title, const QString &label, const QString &caption,
                    const QString &base, const QString &prefix, const QString &result, const QString &emptyCode,
                    const QString &check, bool numeric, const QString &notFound, const QString &table,
                    const QString &key)
{
    return {name, title, label, caption, base, prefix, result, emptyCode, check, numeric, notFound, table, key};
}

// A card number as the check compares it: digits only (a sign allowed), so
// that typed text never becomes statement text.
QString cardNumber(const QString &code)
{
    // The pattern is static, so it is compiled once. At most 18 digits keeps the value inside a
    // signed 64-bit integer. " 42 " gives "42", while "4a", "" or 19 digits give an empty string.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString trimmed = code.trimmed();
    return number.match(trimmed).hasMatch() ? trimmed : QString();
}

} // namespace

const QList<RepairTarget> &repairTargets()
{
    // Built on the first call and kept for the life of the program, so the references that
    // repairTargets and repairTarget hand out stay valid. Only the ficha row has a numeric code,
    // and only its search base carries its own WHERE, which is why its prefix begins with AND
    // instead of where.
    static const QList<RepairTarget> targets = {
        target(QStringLiteral("programa"), QStringLiteral(" Acerto de Cadastro de Programas (Orçamento)  - [TABPROGRAMA]"),
               QStringLiteral("Informe o Programa:"), QString(),
               QStringLiteral("SELECT DISTINCT A.PROGRAMA, A.NOME, B.OBJETIVOS, DT_INSERIR  FROM TABPROGRAMA A  LEFT "
                              "JOIN PPATABPROGRAMAS B ON B.PROGRAMA = A.PROGRAMA "),
               QStringLiteral(" where UPPER(A.PROGRAMA) LIKE "), QStringLiteral("PROGRAMA"),
               QStringLiteral("Digite um Programa Antes de Executar ..."),
               QStringLiteral("SELECT A.PROGRAMA, A.NOME FROM TABPROGRAMA A WHERE A.PROGRAMA = "), false,
               QStringLiteral("Programa Não Encontrada, Verifique a Existencia dessa Conta"),
               QStringLiteral("TABPROGRAMA"), QStringLiteral("PROGRAMA")),
        target(QStringLiteral("acao"), QStringLiteral(" Acerto de Cadastro de Ação (Orçamento) - [TABPROJATIV]"),
               QStringLiteral("Informe a Ação:"), QString(),
               QStringLiteral("SELECT DISTINCT TABPROJATIV.PROJATIV, TABPROJATIV.NOME, DT_INSERIR FROM TABPROJATIV "),
               QStringLiteral(" where UPPER(PROJATIV) LIKE "), QStringLiteral("PROJATIV"),
               QStringLiteral("Digite uma Ação Antes de Executar ..."),
               QStringLiteral("SELECT * FROM TABPROJATIV WHERE PROJATIV = "), false,
               QStringLiteral("Ação Não Encontrada, Verifique a Existencia dessa Conta"), QStringLiteral("TABPROJATIV"),
               QStringLiteral("PROJATIV")),
        // The unit's column is named with its table: DESORC has a CODLO too,
        // and Firebird refuses the bare name as ambiguous.
        target(QStringLiteral("unidade"),
               QStringLiteral(" Acerto de Cadastro de Unidades Orçamentárias (Orçamento) - [TABUNIDADE]"),
               QStringLiteral("Informe a Unidade:"), QString(),
               QStringLiteral("SELECT DISTINCT TABUNIDADE.CODLO AS CODLO, TABUNIDADE.NOME, TABUNIDADE.DT_INSERIR FROM "
                              "TABUNIDADE LEFT JOIN DESORC ON DESORC.CODLO = TABUNIDADE.CODLO"),
               QStringLiteral(" where UPPER(TABUNIDADE.CODLO) LIKE "), QStringLiteral("CODLO"),
               QStringLiteral("Digite uma Unidade Antes de Executar ..."),
               QStringLiteral("SELECT * FROM TABUNIDADE WHERE CODLO = "), false,
               QStringLiteral("Ação Não Encontrada, Verifique a Existencia dessa Conta"), QStringLiteral("TABUNIDADE"),
               QStringLiteral("CODLO")),
        target(QStringLiteral("ficha"), QStringLiteral(" Acerto de Dotação (Orçamento)"),
               QStringLiteral("Informe a Ficha:"), QStringLiteral("Consulta - CATEC"),
               QStringLiteral("SELECT DISTINCT DESDIS.FICHA, DESDIS.CATEC, DESDIS.DT_INSERIR FROM DESDIS where  "
                              "(DESDIS.EXTRA = 'N') "),
               QStringLiteral(" AND UPPER(DESDIS.CATEC) LIKE "), QStringLiteral("FICHA"),
               QStringLiteral("Digite uma Ficha Antes de Executar ..."),
               QStringLiteral("SELECT DISTINCT DESDIS.FICHA, DESDIS.CATEC, DESDIS.DT_INSERIR FROM DESDIS  WHERE "
                              "DESDIS.FICHA = "),
               true, QStringLiteral("Ficha Não Encontrada, Verifique a Existencia dessa Ficha"),
               QStringLiteral("DESDIS"), QStringLiteral("FICHA")),
    };
    return targets;
}

const RepairTarget *repairTarget(const QString &name)
{
    // A linear search by name. An unknown name gives null, so the caller must check before
    // dereferencing.
    for (const RepairTarget &t : repairTargets())
        if (t.name == name)
            return &t;
    return nullptr;
}

QStringList referenceList(const QString &year)
{
    QStringList list;
    // The month is padded to two digits, so year "X" gives "01.X" through "12.X". executeRepair
    // later prefixes "01." to form the day.
    for (int month = 1; month <= 12; ++month)
        list << QStringLiteral("%1.").arg(month, 2, 10, QLatin1Char('0')) + year;
    return list;
}

QString repairCheckStatement(const RepairTarget &target, const QString &code)
{
    // A text code is quoted whole. A numeric code is appended bare, and only after cardNumber has
    // kept nothing but digits and a sign.
    if (!target.numericCode)
        return target.checkStatement + Sql::quote(code);
    const QString number = cardNumber(code);
    return number.isEmpty() ? QString() : target.checkStatement + number;
}

QString repairUpdateStatement(const RepairTarget &target, const QString &code, const QString &reference)
{
    // A numeric target's key is filtered again here and then quoted like any text key. Reference
    // "03.X" writes the literal 01.03.X into DT_INSERIR.
    const QString key = target.numericCode ? cardNumber(code) : code;
    return QStringLiteral("UPDATE ") + target.table + QStringLiteral(" SET DT_INSERIR = ")
           + Sql::quote(QStringLiteral("01.") + reference) + QStringLiteral(" WHERE ") + target.keyColumn
           + QStringLiteral(" = ") + Sql::quote(key);
}

RepairOutcome executeRepair(HostDatabase &dm, UserDialogs &dialogs, const RepairTarget &target, const QString &code,
                            const QString &reference)
{
    // The reference is checked before the code, so when both are empty only the reference message
    // appears. Neither early return touches the database.
    if (reference.isEmpty()) {
        dialogs.message(LaunchContract::processTitle(), RepairMessages::noReference(), UserDialogs::Icon::None);
        return RepairOutcome::NoReference;
    }
    if (code.isEmpty()) {
        dialogs.message(LaunchContract::processTitle(), target.emptyCodeMessage, UserDialogs::Icon::None);
        return RepairOutcome::NoCode;
    }
    // The Busy guard lives only inside the lambda, so the busy state ends before any result dialog
    // below is shown.
    const RepairOutcome outcome = [&] {
        // The update may touch a whole year's rows on the server.
        const UserDialogs::Busy busy(dialogs);
        const QString check = repairCheckStatement(target, code);
        // An empty check means a numeric code that is not a number. It is reported as Failed, not
        // as NotFound.
        if (check.isEmpty())
            return RepairOutcome::Failed;
        Sql::Query q(dm.connection());
        if (!q.exec(check))
            return RepairOutcome::Failed;
        // The error is read after next(), so a failure while fetching counts as Failed and is not
        // taken for a missing register.
        const bool found = q.next();
        if (!q.lastError().isEmpty())
            return RepairOutcome::Failed;
        if (!found)
            return RepairOutcome::NotFound;
        // The update runs only when the check returned at least one row. It uses a fresh query on
        // the same connection.
        Sql::Query update(dm.connection());
        return update.exec(repairUpdateStatement(target, code, reference)) ? RepairOutcome::Done
                                                                           : RepairOutcome::Failed;
    }();
    // Only Failed, NotFound and Done reach this switch, because the two early returns show their
    // own messages. The default branch therefore always means Done.
    switch (outcome) {
    case RepairOutcome::Failed:
        dialogs.message(RepairMessages::caption(), RepairMessages::failed(), UserDialogs::Icon::Error);
        break;
    case RepairOutcome::NotFound:
        dialogs.message(RepairMessages::caption(), target.notFoundMessage, UserDialogs::Icon::Warning);
        break;
    default:
        dialogs.message(RepairMessages::caption(), RepairMessages::done(), UserDialogs::Icon::Information);
        break;
    }
    return outcome;
}

namespace RepairMessages {

QString caption()
{
    return QStringLiteral("ATENÇÃO");
}

QString noReference()
{
    return QStringLiteral("Selecione um Referência Antes de Executar ...");
}

QString done()
{
    return QStringLiteral("Operação Efetuada Com Sucesso!");
}

QString failed()
{
    return QStringLiteral("Ocorreram Alguns Erros, Operação Cancelada");
}

} // namespace RepairMessages
