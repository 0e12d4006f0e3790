/*
 * Checks budget units before an export and reports what it finds. One test looks for unit codes
 * that the unit list returns more than once, meaning the same code under a second name or entity,
 * and shows where they appear. A second check lists commitments whose unit code is not in the unit
 * table. unitDuplicationTest gathers the repeated codes, uppercased, from the ordered unit list,
 * and then keeps only those rows of the conflict and card queries whose uppercased code is in that
 * set. unitsJanuary runs the test only in January and asks whether to stop, while unitsEveryMonth
 * ends the run on any finding; both show the wait window through testUnderWaitWindow.
 */
#include "export/checks/Checks.h"

#include <QSet>

#include <algorithm>
#include <tuple>

#include "export/checks/CheckSupport.h"

namespace Checks {

namespace {

using Icon = UserDialogs::Icon;

// Units of budget expense cards, previous-year units named on commitments and
// those of payables open at the start of the exercise (cdsUNIDADE).
const char *const UnitList = R"SQL(SELECT DISTINCT
T.CODLO AS "CODLO",
CAST(SUBSTRING(COALESCE(T.NOME,'') FROM 1 FOR 60) AS VARCHAR(60)) AS "NOME", /*
CAST(SUBSTRING(COALESCE(A.CPF,'') FROM 1 FOR 15) AS VARCHAR(15)) AS "CPF", */
CAST(COALESCE(E.EMPRESA,'0') AS INTEGER) AS "CODAUDESP"  FROM TABUNIDADE T
INNER JOIN DESDIS D
ON D.CODLO
= T.CODLO
INNER JOIN TABEMPRESA E
ON E.EMPRESA = D.EMPRESA
LEFT  JOIN TCEPI_GESTOR G
ON G.UNIDADE = T.CODLO
LEFT  JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO  = G.CODIGO_AG WHERE (D.EXTRA = 'N') AND ((NOT T.CODLO IS NULL) AND (T.CODLO <> '')) UNION SELECT DISTINCT
P.CODLO_ANT AS "CODLO",
CAST(SUBSTRING(COALESCE(T.NOME,'') FROM 1 FOR 60) AS VARCHAR(60)), /*
CAST(SUBSTRING(COALESCE(A.CPF,'') FROM 1 FOR 15) AS VARCHAR(15)), */
CAST(COALESCE(E.EMPRESA,'0') AS INTEGER)  FROM DESPES P
INNER JOIN TABUNIDADE T
ON T.CODLO = P.CODLO_ANT
LEFT JOIN DESDIS D
ON D.FICHA
= P.FICHA
LEFT JOIN TABEMPRESA E
ON E.EMPRESA = D.EMPRESA
LEFT JOIN TCEPI_GESTOR G
ON G.UNIDADE = T.CODLO
LEFT JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO  = G.CODIGO_AG WHERE (NOT E.EMPRESA IS NULL) AND ((NOT P.CODLO_ANT IS NULL) AND (P.CODLO_ANT <> '')) UNION SELECT DISTINCT
P.CODLO_ANT AS "CODLO",
CAST(SUBSTRING(COALESCE(T.NOME,'') FROM 1 FOR 60) AS VARCHAR(60)), /*
CAST(SUBSTRING(COALESCE(A.CPF,'') FROM 1 FOR 15) AS VARCHAR(15)), */
CAST(COALESCE(E.EMPRESA,'0') AS INTEGER)  FROM CALCULA_APAGAR(CAST('01.01.'||(SELECT MEXER FROM CADCLI) AS DATE))  C
INNER JOIN DESDIS D
ON D.FICHA = C.FICHA
INNER JOIN DESPES P
ON P.PKEMP = C.PKEMP
LEFT  JOIN TABUNIDADE T
ON T.CODLO = P.CODLO_ANT
LEFT  JOIN TABEMPRESA E
ON E.EMPRESA = D.EMPRESA
LEFT  JOIN TCEPI_GESTOR G
ON G.UNIDADE = T.CODLO
LEFT  JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO  = G.CODIGO_AG WHERE
(D.BALCO LIKE '3211%') AND (C.VADEM > 0) AND ((NOT P.CODLO_ANT IS NULL) AND (P.CODLO_ANT <> '')) ORDER BY 1)SQL";

// Where each conflicting unit appears (cdsUNIDADE_REL).
const char *const UnitConflicts = R"SQL(--UNIDADE ORÇAMENTÁRIA
SELECT DISTINCT 
   T.CODLO AS "CODLO", 
   T.CODAUDESP AS "UNIDADE", 
   CAST(0 AS INTEGER) AS EMPENHO, CAST('01.01.'||(SELECT MEXER FROM CADCLI) AS TIMESTAMP) AS DATA,
   CAST(COALESCE(E.EMPRESA,'0') AS INTEGER) AS ENTIDADE, E.NOME AS "NOME_ENTIDADE",
   CAST(SUBSTRING(COALESCE(A.CPF,'') FROM 1 FOR 15) AS VARCHAR(15)) AS "CPF"
 FROM TABUNIDADE T 
   INNER JOIN DESDIS D               ON D.CODLO   = T.CODLO 
   INNER JOIN TABEMPRESA E           ON E.EMPRESA = D.EMPRESA 
   LEFT  JOIN TCEPI_GESTOR G         ON G.UNIDADE = T.CODAUDESP
   LEFT  JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO  = G.CODIGO_AG
WHERE (D.EXTRA = 'N') AND ((NOT T.CODLO IS NULL) AND (T.CODLO <> ''))
UNION 
SELECT DISTINCT 
   P.CODLO_ANT AS "CODLO", 
   T.CODAUDESP AS "UNIDADE", 
   P.NEMPG AS EMPENHO,  P.DATAE AS DATA,
   CAST(COALESCE(E.EMPRESA,'0') AS INTEGER) AS ENTIDADE, E.NOME AS "NOME_ENTIDADE",
   CAST(SUBSTRING(COALESCE(A.CPF,'') FROM 1 FOR 15) AS VARCHAR(15)) AS "CPF"   
 FROM DESPES P 
   INNER JOIN TABUNIDADE T          ON T.CODLO = P.CODLO_ANT 
   LEFT JOIN DESDIS D               ON D.FICHA   = P.FICHA 
   LEFT JOIN TABEMPRESA E           ON E.EMPRESA = D.EMPRESA 
   LEFT  JOIN TCEPI_GESTOR G         ON G.UNIDADE = T.CODAUDESP
   LEFT  JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO  = G.CODIGO_AG   
WHERE
    (NOT E.EMPRESA IS NULL)
AND ((NOT P.CODLO_ANT IS NULL) AND (P.CODLO_ANT <> ''))    
AND (NOT E.EMPRESA IN (SELECT FIRST 1
                           DX.EMPRESA
                         FROM TABUNIDADE TX
                           INNER JOIN DESDIS DX               ON DX.CODLO   = TX.CODLO
                           INNER JOIN TABEMPRESA EX           ON EX.EMPRESA = DX.EMPRESA
                         WHERE TX.CODLO = P.CODLO_ANT))
UNION
SELECT DISTINCT 
   P.CODLO_ANT AS "CODLO", 
   T.CODAUDESP AS "UNIDADE", 
   P.NEMPG AS EMPENHO, P.DATAE AS DATA,
   CAST(COALESCE(E.EMPRESA,'0') AS INTEGER), E.NOME AS "NOME_ENTIDADE",
   CAST(SUBSTRING(COALESCE(A.CPF,'') FROM 1 FOR 15) AS VARCHAR(15)) AS "CPF"   
 FROM CALCULA_APAGAR(CAST('01.01.'||(SELECT MEXER FROM CADCLI) AS DATE))  C
   INNER JOIN DESDIS D               ON D.FICHA = C.FICHA 
   INNER JOIN DESPES P               ON P.PKEMP = C.PKEMP 
   LEFT  JOIN TABUNIDADE T           ON T.CODLO = P.CODLO_ANT 
   LEFT  JOIN TABEMPRESA E           ON E.EMPRESA = D.EMPRESA 
   LEFT  JOIN TCEPI_GESTOR G         ON G.UNIDADE = T.CODAUDESP
   LEFT  JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO  = G.CODIGO_AG   
WHERE 
     (D.BALCO LIKE '3211%')
AND (C.VADEM > 0) 
AND ((NOT P.CODLO_ANT IS NULL) AND (P.CODLO_ANT <> ''))
AND (NOT E.EMPRESA IN (SELECT FIRST 1
                           DX.EMPRESA
                         FROM TABUNIDADE TX
                           INNER JOIN DESDIS DX               ON DX.CODLO   = TX.CODLO
                           INNER JOIN TABEMPRESA EX           ON EX.EMPRESA = DX.EMPRESA
                         WHERE TX.CODLO = P.CODLO_ANT))
ORDER BY 1, 3)SQL";

// Cards per unit and entity (cdsFICHA).
const char *const UnitCards = R"SQL(SELECT DISTINCT
       T.CODAUDESP AS "SAGRE",
       T.CODLO,
       E.EMPRESA,
       D.FICHA,
       CAST(SUBSTRING(COALESCE(T.NOME,'') FROM 1 FOR 60) AS VARCHAR(60)) AS "ENTIDADE"
     FROM TABUNIDADE T
       INNER JOIN DESDIS D               ON D.CODLO   = T.CODLO
       INNER JOIN TABEMPRESA E           ON E.EMPRESA = D.EMPRESA
    WHERE
        (D.EXTRA = 'N')
    ORDER BY  T.CODLO, E.EMPRESA, D.FICHA)SQL";

// Payables whose unit no longer exists (cdsErro).
const char *const PayablesOfMissingUnits =
    R"SQL(SELECT DISTINCT  D.EMPRESA,  CAST('EMPENHO' AS VARCHAR(60)) AS "TIPO",  CAST(P.NEMPG AS VARCHAR(30)) AS "CHAVE",  CAST(P.CODLO_ANT AS VARCHAR(30)) AS "VALOR",  CAST('CÓDIGO DA UNIDADE ORÇAMENTÁRIA INEXISTENTE NO EXERCÍCIO ATUAL' AS VARCHAR(250)) AS "ERRO",  CAST('ALTERE O EMPENHO DE RESTOS A PAGAR INFORMANDO UMA UNIDADE EXISTENTE' AS VARCHAR(250)) AS "SOLUCAO" FROM CALCULA_APAGAR('01.01.2010') C INNER JOIN DESDIS D ON D.FICHA = C.FICHA INNER JOIN DESPES P ON P.PKEMP = C.PKEMP WHERE P.CODLO_ANT NOT IN(SELECT T.CODLO FROM TABUNIDADE T) ORDER BY 1, 2)SQL";

// The wait window for as long as the test runs, whatever way it ends.
class WaitWindow {
public:
    // Turns the run's wait window on here and off in the destructor, so a normal return and an
    // exception out of the test both hide it.
    explicit WaitWindow(RunContext &run) : m_run(run) { m_run.waitWindow(true); }
    ~WaitWindow() { m_run.waitWindow(false); }
    // Copying is deleted so that each window shown gets exactly one hide.
    WaitWindow(const WaitWindow &) = delete;
    WaitWindow &operator=(const WaitWindow &) = delete;

private:
    RunContext &m_run;
};

// A key that sorts its leading digits as a number ("9" before "10", "00010/2009"
// before "9001") and the rest as text.
struct NumberFirst {
    // Splits t into its run of leading digits, with leading zeros stripped, and the text after
    // that run. For example, "00010/2009" gives number "10" and rest "/2009", and "9001" gives
    // number "9001" and an empty rest.
    explicit NumberFirst(const QString &t)
    {
        qsizetype digits = 0;
        while (digits < t.size() && t.at(digits).isDigit())
            ++digits;
        const QString leading = t.left(digits);
        // Leading zeros do not count; a longer number is a larger one.
        int start = 0;
        // Stops one digit short of the end so that an all-zero run keeps one digit: "000" becomes
        // "0", not empty, and still sorts as a number.
        while (start < leading.size() - 1 && leading.at(start) == QLatin1Char('0'))
            ++start;
        number = leading.mid(start);
        rest = t.mid(digits);
        whole = t;
    }
    // A key with a number sorts before one without (false before true), then fewer digits first,
    // then equal-length digits as text, which orders them like numbers, then the rest, and last
    // the whole text, so "010" and "10" are not equal. "9" against "10" has sizes 1 and 2, so "9"
    // comes first.
    auto tie() const { return std::make_tuple(number.isEmpty(), number.size(), number, rest, whole); }
    bool operator<(const NumberFirst &o) const { return tie() < o.tie(); }
    bool operator==(const NumberFirst &o) const { return tie() == o.tie(); }
    QString number;
    QString rest;
    QString whole;
};

// Returns the test's answer; the wait window is up only while the test runs.
bool testUnderWaitWindow(RunContext &run)
{
    WaitWindow wait(run);
    return unitDuplicationTest(run);
}

// Uppercased so that it matches the uppercased set of repeated codes whatever the case of the row.
QString upperCode(const QSqlRecord &r)
{
    return r.value(QStringLiteral("CODLO")).toString().toUpper();
}

// "OK" for the unit's own row (no commitment), "CORRIGIR" for a commitment.
QString acao(const QVariant &empenho)
{
    // OK when the text is empty or parses as a number at most zero. "0" and "" give OK, "123"
    // gives CORRIGIR, and a text that does not parse as a number also gives CORRIGIR.
    const QString e = text(empenho);
    bool ok = false;
    const double n = e.toDouble(&ok);
    return e.isEmpty() || (ok && n <= 0) ? QStringLiteral("OK") : QStringLiteral("CORRIGIR");
}

} // namespace

// Returns true only when a repeated code was found and the conflict query has at least one row for
// it, after the message and reports are shown. Otherwise it returns false and shows nothing.
bool unitDuplicationTest(RunContext &run)
{
    // A code met again right after itself is a unit under a second name or
    // entity. The codes are kept as data and compared in memory: a code
    // holding an apostrophe or a wildcard can neither break nor widen the
    // selection, as a filter text pasted together from them could.
    QSet<QString> duplicated;
    QString previous;
    bool first = true;
    // UnitList is DISTINCT per code, name and entity and is ordered by code, so one code with two
    // names or entities arrives as adjacent rows. The match against previous is exact; only the
    // stored code is uppercased for the matches later on.
    for (const QSqlRecord &r : run.select(QString::fromUtf8(UnitList))) {
        const QString code = r.value(QStringLiteral("CODLO")).toString();
        // first keeps the opening row from matching the empty starting value of previous.
        if (!first && code == previous)
            duplicated.insert(code.toUpper());
        previous = code;
        first = false;
    }
    // Without a repeated code, nothing is reported and the test passes.
    if (duplicated.isEmpty())
        return false;

    QList<QSqlRecord> conflicts;
    for (const QSqlRecord &r : run.select(QString::fromUtf8(UnitConflicts)))
        if (duplicated.contains(upperCode(r)))
            conflicts.append(r);
    // Repeated codes with no row in the conflict query also pass the test, again with nothing
    // shown.
    if (conflicts.isEmpty())
        return false;

    // The order is the message first, then the conflict report, then the card listing.
    run.dialogs().message(
        QStringLiteral("TCE-RR [SAGRES 2014]"),
        QStringLiteral("Existem Unidade Orçamentárias Duplicadas,") + CR +
            QStringLiteral("Verifique os Restos à Pagar que possam estar Em Entidade Diferentes com a Mesma Undiade "
                           "Orçamentária,") +
            CR +
            QStringLiteral("Verifique Também se não Existema Mais de Um Agente Político Cadastra para a Mesma "
                           "Unidade Orçamentária,") +
            CR + QStringLiteral("Verifique se a mesma unidade orçamentária não consta em mais de uma entidade!"),
        Icon::None);

    Report units = checkReport(run, QStringLiteral("RelatorioUnidadesDuplicadas"),
                               QStringLiteral("RELAÇÃO DE EMPENHO COM UNIDADE ORÇAMENTÁRIA DIFERENTE"));
    units.subtitles << QStringLiteral("OU GESTORES / ORDENADORES IGUAIS COM DUAS OU MAIS UNIDADES ORÇAMENTÁRIAS");
    // The six titles line up with the six widths and the six cells built for each row.
    units.columns = {QStringLiteral("Unidade"),  QStringLiteral("Empenho"), QStringLiteral("Data do Emp."),
                     QStringLiteral("Entidade"), QStringLiteral("TIPO"),    QStringLiteral("Gestor")};
    units.columnWidths = {10, 14, 12, 40, 10, 14};
    // Each conflict row becomes one report row. The TIPO cell is acao's verdict on the commitment
    // number, so the unit's own row, with commitment 0, reads OK.
    for (const QSqlRecord &r : conflicts)
        units.rows << QStringList{
            text(r.value(QStringLiteral("CODLO"))),
            text(r.value(QStringLiteral("EMPENHO"))),
            dateText(r.value(QStringLiteral("DATA"))),
            entityText(r.value(QStringLiteral("ENTIDADE")), r.value(QStringLiteral("NOME_ENTIDADE"))),
            acao(r.value(QStringLiteral("EMPENHO"))),
            text(r.value(QStringLiteral("CPF")))};
    showReport(run, units);

    // Keeps only the cards of the repeated units, matched by uppercased code as the conflicts
    // were.
    QList<QSqlRecord> cards;
    for (const QSqlRecord &r : run.select(QString::fromUtf8(UnitCards)))
        if (duplicated.contains(upperCode(r)))
            cards.append(r);
    if (!cards.isEmpty()) {
        Report list =
            checkReport(run, QStringLiteral("RelatorioFichasPorUnidade"),
                        QStringLiteral("RELAÇÃO DE UNIDADES ORÇAMENTÁRIAS QUE CONSTAM EM MAIS DE UMA ENTIDADE"));
        // Builds one section per uppercased code; the heading spells the code as the group's first
        // row does.
        for (const QList<QSqlRecord> &group : groupsBy(cards, upperCode)) {
            ReportSection s;
            s.heading =
                QStringLiteral("LISTA DE FICHAS PARA UNIDADE: ") + text(group.first().value(QStringLiteral("CODLO")));
            s.columns = {QStringLiteral("Sagres"), QStringLiteral("Unidade"), QStringLiteral("Ficha"),
                         QStringLiteral("Entidade")};
            for (const QSqlRecord &r : group)
                s.rows << QStringList{
                    text(r.value(QStringLiteral("SAGRE"))), text(r.value(QStringLiteral("CODLO"))),
                    text(r.value(QStringLiteral("FICHA"))),
                    entityText(r.value(QStringLiteral("EMPRESA")), r.value(QStringLiteral("ENTIDADE")))};
            list.sections << s;
        }
        // The cards behind the units above: shown, not findings of their own.
        run.dialogs().showReport(list);
    }
    // Returns true whenever the conflict report was shown, whether or not there were cards.
    return true;
}

CheckOutcome unitsJanuary(RunContext &run)
{
    // Runs only when the run's month is "01"; every other month goes on without the test.
    if (run.state().dates.monthText() != QLatin1String("01"))
        return CheckOutcome::Continue;
    if (!testUnderWaitWindow(run))
        return CheckOutcome::Continue;
    // When problems are found, askToStop puts the question to the user and returns the outcome.
    return askToStop(run, Confirmacao,
                     QStringLiteral("Foi Encontrado Problemas com as Unidades Orçamentárias!, Deseja Interromper a "
                                    "Exportação?"),
                     Icon::Question, UserDialogs::Answer::Yes);
}

CheckOutcome unitsEveryMonth(RunContext &run)
{
    // There is no question here: any finding ends the run.
    return testUnderWaitWindow(run) ? CheckOutcome::EndRun : CheckOutcome::Continue;
}

CheckOutcome payablesOfMissingUnits(RunContext &run)
{
    // With no rows there is nothing to report, and the check goes on at once.
    QList<QSqlRecord> rows = run.select(QString::fromUtf8(PayablesOfMissingUnits));
    if (rows.isEmpty())
        return CheckOutcome::Continue;
    // One block per entity, kind and key, in that order with numbers as
    // numbers; each of its rows (a unit) shown under it.
    const auto field = [](const QSqlRecord &r, const char *name) { return text(r.value(QLatin1String(name))); };
    // EMPRESA, CHAVE and VALOR compare with their numbers as numbers through NumberFirst, and TIPO
    // compares as plain text. stable_sort keeps the query's order among rows with equal keys.
    const auto sortKey = [&field](const QSqlRecord &r) {
        return std::make_tuple(NumberFirst(field(r, "EMPRESA")), field(r, "TIPO"), NumberFirst(field(r, "CHAVE")),
                               NumberFirst(field(r, "VALOR")));
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&sortKey](const QSqlRecord &a, const QSqlRecord &b) { return sortKey(a) < sortKey(b); });
    // Joins the raw texts with a newline, so "1" then "23" does not collide with "12" then "3".
    // Rows with equal group text have equal sort keys, so after the sort they lie next to each
    // other.
    const auto group = [&field](const QSqlRecord &r) {
        return field(r, "EMPRESA") + QLatin1Char('\n') + field(r, "TIPO") + QLatin1Char('\n') + field(r, "CHAVE");
    };
    Report report =
        checkReport(run, QStringLiteral("RelatorioProblemas"), QStringLiteral("RELAÇÃO DE PROBLEMAS ENCONTRADOS"));
    // Each group becomes one block: the band shows kind and key from the group's first row, the
    // entity line comes first, and then three lines follow per row.
    for (const QList<QSqlRecord> &same : groupsBy(rows, group)) {
        const QSqlRecord &head = same.first();
        ReportBlock b;
        b.bandLeftLabel = QStringLiteral("Tipo: ");
        b.bandLeftValue = field(head, "TIPO");
        b.bandRightLabel = QStringLiteral("ID: ");
        b.bandRightValue = field(head, "CHAVE");
        // This line is appended before any other, and the record lambda below reads the entity
        // through lines.first().
        b.lines.append({QStringLiteral("Entidade:"), field(head, "EMPRESA")});
        for (const QSqlRecord &r : same) {
            b.lines.append({QStringLiteral("CAMPO:"), field(r, "VALOR")});
            b.lines.append({QStringLiteral("Erro:"), field(r, "ERRO")});
            b.lines.append({QStringLiteral("Solução:"), field(r, "SOLUCAO")});
        }
        report.blocks << b;
    }
    // A block is a commitment (or payable) of an entity: its number and the entity key it.
    showReport(run, report, [](const ReportBlock &b) {
        // Only a block whose kind contains "EMPENHO" and that has both a key and lines names a
        // record: table DESPES, with NEMPG as the quoted key and EMPRESA as the entity line's
        // value. Every other block gets an empty HostRecord.
        if (!b.bandLeftValue.contains(QLatin1String("EMPENHO")) || b.bandRightValue.isEmpty() || b.lines.isEmpty())
            return HostRecord();
        return HostRecord{QStringLiteral("DESPES"),
                          {QStringLiteral("NEMPG"), QStringLiteral("EMPRESA")},
                          {Sql::quote(b.bandRightValue), b.lines.first().second}};
    });
    // Always continues: these problems are reported, not a reason to stop.
    return CheckOutcome::Continue;
}

} // namespace Checks
