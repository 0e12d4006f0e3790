/*
 * Describes the two period-assignment registers (managers and expense orderers per budget unit) as
 * constant kinds, builds the budget-unit list from four UNION sources, and runs the lookups, bulk
 * assignment and bulk deletion those registers need. Each kind is a function-local static built on
 * first use, holding texts, statements, a pointer to the RegisterSetStore member that returns its
 * edited RowSet and a pointer to the function giving that set's statement. findAgent and findUnit
 * share one prepared-lookup helper that copies the first row into a QVariantList. assignToAllUnits
 * reads the unit list, then posts and applies the edited row, then inserts the remaining units
 * under one transaction guard.
 */
#include "relations/AssignmentRegister.h"

#include <QSet>

#include "data/ListRoutines.h"
#include "data/RowSet.h"
#include "data/Sql.h"
#include "data/HostDatabase.h"
#include "relations/RegisterEditor.h"
#include "relations/RegisterSets.h"

// Built once and returned by reference, so callers may keep the reference. The values follow the
// member order of AssignmentKind, so a new field needs a value at the same position here and in
// ordenador().
const AssignmentKind &AssignmentKind::gestor()
{
    static const AssignmentKind kind{
        QStringLiteral("TCEPI_GESTOR"),
        QStringLiteral("G"),
        QStringLiteral("FrmAgPoliticoGestorUnidade"),
        QStringLiteral("Cadastro de Gestores por Unidade Orçamentária "),
        QStringLiteral("  Cadastro de Gestores por Unidade Orçamentária "),
        QStringLiteral("Cadastrar Gestores para todas as Unidade Orçamentárias"),
        QStringLiteral("Atenção! não cadastre o mesmo gestor \rpara a mesma unidade no mesmo período!"),
        QStringLiteral("Deseja Realmente Excluir Toda a Lista de Gestores?"),
        QStringLiteral("DELETE FROM TCEPI_GESTOR"),
        // The host's own questions, "Todas a Unidades" included: keep them.
        QStringLiteral("Deseja Cadastrar o Mesmo Gestor para Todas a Unidades Orçamentárias?"),
        QStringLiteral("Gestores Cadastrados Com Sucesso!"),
        QStringLiteral("SELECT CODIGO, CPF, NOME FROM TCEPI_AGENTEPOLITICO WHERE (COALESCE(TIPO, 0) > 0) AND (CODIGO = "),
        &RegisterSetStore::managers,
        &RegisterSets::gestorStatement,
    };
    return kind;
}

// Same layout as gestor(); only the table, the texts, the spacing of the agent lookup and the two
// set pointers differ.
const AssignmentKind &AssignmentKind::ordenador()
{
    static const AssignmentKind kind{
        QStringLiteral("TCEPI_ORDENADOR"),
        QStringLiteral("O"),
        QStringLiteral("FrmAgPoliticoOrdenador"),
        QStringLiteral("Cadastro de Ordenador de Despesa"),
        QStringLiteral("  Cadastro de Ordenadores de Despesa"),
        QStringLiteral("Cadastrar Ordenador para todas as Unidade Orçamentárias"),
        QStringLiteral("Atenção! não cadastre o mesmo ordenador \rpara a mesma unidade no mesmo período!"),
        QStringLiteral("Deseja Realmente Excluir Toda a Lista de Ordenadores?"),
        QStringLiteral("DELETE FROM TCEPI_ORDENADOR"),
        QStringLiteral("Deseja Cadastrar o Mesmo Ordenador de Despesa para Todas a Unidades Orçamentárias?"),
        QStringLiteral("Ordenadores de Despesa Cadastrados Com Sucesso!"),
        QStringLiteral("SELECT CODIGO,  CPF,  NOME FROM TCEPI_AGENTEPOLITICO WHERE (COALESCE(TIPO, 0) > 0) AND (CODIGO = "),
        &RegisterSetStore::ordainers,
        &RegisterSets::ordenadorStatement,
    };
    return kind;
}

namespace UnitList {

namespace {

// Four SELECTs joined by UNION, which also drops repeated (UNIDADE, NOME) pairs. condition is
// pasted verbatim into the first three WHERE clauses, so it must begin with AND and may only use
// the aliases T, D and E that all three share. The year becomes the literal 01.01.<year> passed to
// CALCULA_APAGAR. The text ends with a space, so ORDER BY can be appended directly.
QString sources(const QString &year, const QString &condition)
{
    return QStringLiteral("SELECT DISTINCT T.CODLO AS UNIDADE, T.NOME  FROM TABUNIDADE T    INNER JOIN DESDIS D        "
                          "       ON D.CODLO   = T.CODLO    INNER JOIN TABEMPRESA E           ON E.EMPRESA = "
                          "D.EMPRESA WHERE D.EXTRA = 'N' AND ((NOT T.CODLO IS NULL) AND (T.CODLO<>'')) ")
           + condition
           + QStringLiteral("\nUNION SELECT DISTINCT P.CODLO_ANT AS UNIDADE, T.NOME  FROM DESPES P    INNER JOIN "
                            "TABUNIDADE T          ON T.CODLO   = P.CODLO_ANT    LEFT JOIN DESDIS D               ON "
                            "D.FICHA   = P.FICHA    LEFT JOIN TABEMPRESA E           ON E.EMPRESA = D.EMPRESA WHERE "
                            "((NOT P.CODLO_ANT IS NULL) AND (P.CODLO_ANT<>'')) ")
           + condition
           + QStringLiteral("\nUNION SELECT DISTINCT P.CODLO_ANT AS UNIDADE, T.NOME  FROM CALCULA_APAGAR(")
           + Sql::quote(QStringLiteral("01.01.") + year)
           + QStringLiteral(") C    INNER JOIN DESDIS D              ON D.FICHA = C.FICHA    INNER JOIN DESPES P    "
                            "          ON P.PKEMP = C.PKEMP    LEFT JOIN TABUNIDADE T           ON T.CODLO = "
                            "P.CODLO_ANT    LEFT JOIN TABEMPRESA E           ON E.EMPRESA = D.EMPRESA WHERE (D.BALCO "
                            "LIKE '3211%') AND (C.VADEM > 0) AND ((NOT P.CODLO_ANT IS NULL) AND (P.CODLO_ANT<>'')) ")
           + condition
           + QStringLiteral("\nUNION SELECT DISTINCT    T.CODLO AS \"UNIDADE\",    CAST(SUBSTRING(COALESCE(T.NOME,'') "
                            "FROM 1 FOR 60) AS VARCHAR(60)) AS NOME  FROM TABEMPRESA E    LEFT  JOIN TABUNIDADE T      "
                            "     ON T.CODLO = E.CODLO_TCE    LEFT  JOIN TCEPI_GESTOR G         ON G.UNIDADE = T.CODLO "
                            "   LEFT  JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO  = G.CODIGO_AG WHERE ((NOT E.CODLO_TCE "
                            "IS NULL) AND (E.CODLO_TCE <> '')) ");
}

} // namespace

// ORDER BY 1 sorts on the unit code, so the first non-empty row read by assignToAllUnits is the
// lowest unit code.
QString statement(const QString &year, const QString &condition)
{
    return sources(year, condition) + QStringLiteral("ORDER BY 1");
}

// Left without ORDER BY because it is nested as a derived table in findUnit and in the bulk
// insert.
QString unordered(const QString &year, const QString &condition)
{
    return sources(year, condition);
}

// The text is trimmed first, so typing " 01 " finds codes that begin with "01".
QString codeCondition(const QString &text)
{
    // STARTING WITH compares the text as it is: no character of it is a wildcard.
    return QStringLiteral(" AND (T.CODAUDESP STARTING WITH ") + Sql::quote(text.trimmed()) + QStringLiteral(") ");
}

// The only difference between the two modes is a leading ';' added to the text passed to
// searchCondition. Here the text is not trimmed.
QString nameCondition(const QString &text, bool contains)
{
    return QStringLiteral(" AND ") + searchCondition(QStringLiteral("T.NOME"), contains ? QLatin1Char(';') + text : text)
           + QLatin1Char(' ');
}

} // namespace UnitList

namespace AssignmentRegister {

// lastIndexOf finds the last "\nWHERE", so a WHERE inside an earlier subquery stays. With no
// "\nWHERE" at all, lastIndexOf gives -1, and left(-1) returns the whole statement.
QString listStatement(const AssignmentKind &kind)
{
    // The edited set's statement without its key condition: every row.
    const QString edited = kind.editedStatement();
    return edited.left(edited.lastIndexOf(QStringLiteral("\nWHERE ")));
}

namespace {

// The first row of a statement with one bound value.
Lookup lookUp(HostDatabase &dm, const QString &sql, const QString &placeholder, const QVariant &value, QVariantList *row,
              QString *error)
{
    // Prepare and exec failures share one path: *error takes the query's last error and Failed is
    // returned with *row untouched. A query that yields no row gives NotFound and also leaves *row
    // as it was. Only Found clears *row and fills it with every column of the first row, in select
    // order; further rows are ignored.
    Sql::Query q(dm.connection());
    bool ok = q.prepare(sql);
    if (ok) {
        q.bind(placeholder, value);
        ok = q.exec();
    }
    if (!ok) {
        *error = q.lastError();
        return Lookup::Failed;
    }
    if (!q.next())
        return Lookup::NotFound;
    row->clear();
    for (int i = 0; i < q.record().count(); ++i)
        row->append(q.value(i));
    return Lookup::Found;
}

} // namespace

Lookup findAgent(HostDatabase &dm, const AssignmentKind &kind, int code, QVariantList *agent, QString *error)
{
    // agentLookupStart ends with "CODIGO = ", so appending ":CODIGO)" closes the condition with
    // the bound placeholder. For code 12, the row whose CODIGO is 12 gives CODIGO, CPF and NOME.
    return lookUp(dm, kind.agentLookupStart + QStringLiteral(":CODIGO)"), QStringLiteral(":CODIGO"), code, agent,
                  error);
}

Lookup findUnit(HostDatabase &dm, const QString &code, QVariantList *unit, QString *error)
{
    // The exercise year as last read: a field left is no reason to read it again.
    const QString sql = QStringLiteral("SELECT U.UNIDADE, U.NOME FROM (\n") + UnitList::unordered(dm.exercicio())
                        + QStringLiteral("\n) U WHERE U.UNIDADE = :UNIDADE");
    // The code is trimmed before binding, so " 0101 " matches unit "0101". No condition is passed,
    // so all four sources of the unit list are searched.
    return lookUp(dm, sql, QStringLiteral(":UNIDADE"), code.trimmed(), unit, error);
}

// The steps run in a fixed order: read the year, find the first unit, open the transaction, store
// the on-screen row for that unit, then insert the rest with one INSERT ... SELECT. Any error
// after the transaction starts rolls back and reverts what the set applied.
AllUnits assignToAllUnits(RegisterEditor &editor, const AssignmentKind &kind)
{
    HostDatabase &dm = editor.dm();
    RowSet &row = editor.edited();
    // Shows the message through the data module and returns Failed with zero rows. It is used for
    // errors that nothing else has shown yet.
    const auto failed = [&dm](const QString &message) {
        dm.handleDatabaseError(message);
        return AllUnits{AllUnits::Status::Failed, 0};
    };

    dm.reopenCliente();
    const QString year = dm.exercicio();
    struct {
        QString unidade, nome;
    } first;
    {
        Sql::Query q(dm.connection());
        // The unit list is read before any transaction exists. The loop stops at the first row
        // with a non-empty code, so a list holding only empty codes gives NoUnits without writing
        // anything.
        if (!q.exec(UnitList::statement(year)))
            return failed(q.lastError());
        // A unit listed twice (names cut differently by the sources) is one
        // unit; an entity whose unit is not registered gives no unit.
        while (first.unidade.isEmpty() && q.next()) {
            const QString unidade = q.value(0).toString();
            if (!unidade.isEmpty())
                first = {unidade, q.value(1).toString()};
        }
    }
    if (first.unidade.isEmpty())
        return {AllUnits::Status::NoUnits, 0};

    // The agent and dates are read before UNIDADE changes. They are then bound unchanged for every
    // inserted unit.
    const QVariant agent = row.value(QStringLiteral("CODIGO_AG"));
    const QVariant start = row.value(QStringLiteral("DTINI"));
    const QVariant end = row.value(QStringLiteral("DTFIM"));

    // If the guard cannot start, the error is shown through failed() and the row on screen is not
    // touched.
    TransactionGuard guard(dm.connection());
    if (!guard.lastError().isEmpty())
        return failed(guard.lastError());
    // The row on screen keeps its own number when it is already stored.
    row.setValue(QStringLiteral("UNIDADE"), first.unidade);
    row.setValue(QStringLiteral("NOME_UNIDADE"), first.nome);
    // A failed post returns Failed with no message from here and no explicit rollback.
    if (!row.post())
        return {AllUnits::Status::Failed, 0};
    // A positive count means rows were rejected; a negative one is an error of the set itself, as
    // the branch below treats it. Either way the transaction is rolled back and the applied
    // changes are reverted before returning.
    const int rejected = row.applyUpdates();
    if (rejected != 0) {
        guard.rollback();
        row.revertApplied();
        // Rejected rows were shown by the set's handler.
        if (rejected < 0)
            dm.handleDatabaseError(row.lastError());
        return {AllUnits::Status::Failed, 0};
    }

    // The other units in one statement, numbered by the table's trigger in
    // the order of the list.
    Sql::Query insert(dm.connection());
    // :PRIMEIRA excludes the unit the edited row already took. DISTINCT over UNIDADE merges units
    // that appear twice with differently cut names, and NULL or empty codes are skipped. The CASTs
    // give the bound parameters types inside the SELECT list.
    const QString sql = QStringLiteral("INSERT INTO ") + kind.table
                        + QStringLiteral(" (CODIGO, CODIGO_AG, UNIDADE, DTINI, DTFIM)\n"
                                         "SELECT 0, CAST(:CODIGO_AG AS INTEGER), U.UNIDADE, CAST(:DTINI AS DATE), "
                                         "CAST(:DTFIM AS DATE)\nFROM (SELECT DISTINCT L.UNIDADE FROM (\n")
                        + UnitList::unordered(year)
                        + QStringLiteral("\n) L WHERE L.UNIDADE IS NOT NULL AND L.UNIDADE <> :PRIMEIRA) U\n"
                                         "ORDER BY U.UNIDADE");
    bool ok = insert.prepare(sql);
    if (ok) {
        insert.bind(QStringLiteral(":CODIGO_AG"), agent);
        insert.bind(QStringLiteral(":DTINI"), start);
        insert.bind(QStringLiteral(":DTFIM"), end);
        insert.bind(QStringLiteral(":PRIMEIRA"), first.unidade);
        ok = insert.exec();
    }
    // added is read only after a successful exec. For units 01, 02 and 03, with 01 as the first,
    // the insert adds 02 and 03 and the result reports 1 + 2 = 3 rows.
    const int added = ok ? insert.numRowsAffected() : 0;
    const QString insertError = ok ? QString() : insert.lastError();
    // Exec failure and commit failure share one rollback path. The message comes from the insert
    // when it failed, otherwise from the guard's commit.
    if (!ok || !guard.commit()) {
        const QString message = ok ? guard.lastError() : insertError;
        guard.rollback();
        row.revertApplied();
        return failed(message);
    }
    // The set keeps what it applied only after the commit succeeded.
    row.confirmApplied();
    return {AllUnits::Status::Done, 1 + added};
}

// The error text from runCommand is shown through the data module here, so callers only need the
// boolean result.
bool deleteAll(HostDatabase &dm, const AssignmentKind &kind)
{
    QString error;
    if (dm.runCommand(kind.deleteAllStatement, &error))
        return true;
    dm.handleDatabaseError(error);
    return false;
}

// Fixed texts for the register windows, returned as they are with no formatting.
QString operationDone()
{
    return QStringLiteral("Operação Realizada com Sucesso!");
}

QString agentNotFound()
{
    return QStringLiteral("Código do Agente Político não Encontrada!");
}

QString unitNotFound()
{
    return QStringLiteral("Unidade Orçamentária não Encontrada!");
}

QString allUnitsNeedAgent()
{
    return QStringLiteral("Selecione um Agente Político Antes de Continuar!, Operação Cancelada.");
}

QString allUnitsNeedStart()
{
    return QStringLiteral("Data Inicial não pode Ser Vázia!, Operação Cancelada.");
}

QString noUnitFound()
{
    return QStringLiteral("Nenhuma Unidade Orçamentária Encontrada, Operação Cancelada!");
}

QString agentRequired()
{
    return QStringLiteral("Selecione um Agente Político Antes de Continuar!");
}

QString deleteAllCaption()
{
    return QStringLiteral("TCE-PE");
}

QString allUnitsCaption()
{
    return QStringLiteral("TCE-PI");
}

} // namespace AssignmentRegister
