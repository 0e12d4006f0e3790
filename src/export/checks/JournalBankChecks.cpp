/*
 * Checks C14, C17, C18 and C19 against the journal and bank-account tables, plus the two helpers
 * the header declares for C14 and C17. C14 and C18 end the run when the month's journal is short
 * or has lines without a SAGRES sequence. C19 shows a report grouped by entity and asks whether to
 * go on. C17 never ends the run: it fills blank SAGRES agency and account fields of DESCON from
 * the stored agency and full account, writes them in batched blocks inside one transaction, and
 * logs an error per account if anything fails.
 */
#include "export/checks/Checks.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

#include "data/RowSet.h"
#include "data/Sql.h"
#include "data/HostDatabase.h"
#include "court/ValueForms.h"
#include "export/checks/CheckSupport.h"

namespace Checks {

namespace {

using Icon = UserDialogs::Icon;

// Empty text is written as SQL NULL rather than as an empty string, so a blank derived field
// clears the column; anything else goes through Sql::quote.
QString literalOrNull(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("NULL") : Sql::quote(value);
}

// The bank-field changes of C17, one account each.
struct BankFields {
    // Read back unchanged and used only in the WHERE clause, so each update hits the row it was
    // read from; the other four fields are always written whole, including any that were already
    // filled.
    QString conta; // key, as stored
    QString agencia, dvAgencia, numero, dvConta;
};

// Rows per statement sent: one round trip for many accounts, well under the
// statement size the server accepts.
constexpr int RowsPerBlock = 100;

// Builds one EXECUTE BLOCK holding count UPDATE statements for changes[from] to changes[from +
// count - 1]; the caller keeps from + count within the list. Example: 250 changes give blocks of
// 100, 100 and 50.
QString updateBlock(const QList<BankFields> &changes, qsizetype from, qsizetype count)
{
    QString sql = QStringLiteral("EXECUTE BLOCK AS BEGIN\n");
    for (qsizetype i = from; i < from + count; ++i) {
        const BankFields &c = changes.at(i);
        sql += QStringLiteral("UPDATE DESCON SET AGENCIA_XML = %1, DVAGENCIA_XML = %2, CONTA_XML = %3, "
                              "DV_CONTA_XML = %4 WHERE CONTA = %5;\n")
                   .arg(literalOrNull(c.agencia), literalOrNull(c.dvAgencia), literalOrNull(c.numero),
                        literalOrNull(c.dvConta), Sql::quote(c.conta));
    }
    return sql + QStringLiteral("END");
}

} // namespace

SagresNumber splitSagresNumber(const QString &text, int width)
{
    // Only the first dash splits: "12-3-4" gives number "12" and reads "3-" for the digit, which
    // yields "3".
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    SagresNumber n;
    // Example with width 7: "1234-5" gives number "1234" and digit "5"; "0012345678" with no dash
    // gives "0012345" and digit "0".
    n.number = onlyDigits(dash < 0 ? text : text.left(dash)).left(width);
    n.digit = QStringLiteral("0");
    if (dash >= 0) {
        // At most two characters after the dash are read, and only the first digit among them is
        // kept: "-X9" gives "9", while "-XY" leaves "0".
        const QString after = onlyDigits(text.mid(dash + 1, 2));
        if (!after.isEmpty())
            n.digit = after.left(1);
    }
    return n;
}

bool journalReaches(const QVariant &lastDate, const QDate &monthEnd)
{
    // A date column may come back as a date or as a timestamp; the second try covers the timestamp
    // form. A null or unreadable value stays invalid and counts as not reaching the month.
    QDate last = lastDate.toDate();
    if (!last.isValid())
        last = lastDate.toDateTime().date();
    if (!last.isValid())
        return false;
    // Year and month together: a journal that ends in December of the year
    // before has not reached March.
    return last.year() * 12 + last.month() >= monthEnd.year() * 12 + monthEnd.month();
}

CheckOutcome journalUpToDate(RunContext &run)
{
    // The latest date reaches the month exactly when a line is dated on or
    // after the month's first day: one line is enough to know, where the
    // latest date would read the whole year.
    const QList<QSqlRecord> rows = run.select(QStringLiteral("SELECT FIRST 1 DATAE AS \"DATA\" FROM CONDIA_TCE WHERE "
                                                             "DATAE >= ")
                                              + run.state().dates.firstDayText);
    // No line on or after the first day means the journal stops before the month; an unreadable
    // date in the single line read ends the run the same way.
    if (!rows.isEmpty() && journalReaches(rows.first().value(0), run.state().dates.lastDay))
        return CheckOutcome::Continue;
    return endRun(run, QStringLiteral("TCE-RR"),
                  QStringLiteral("A data final informada para geração dos arquivos é maior que a ultima data "
                                 "encontrada nos") +
                      CR +
                      QStringLiteral("lançamentos do Diário [ZELT], esses arquivos só poderão ser gerados no "
                                     "período informado após") +
                      CR + QStringLiteral("efetuar os lançamentos de rotina para o mesmo período!"),
                  Icon::Information);
}

CheckOutcome bankSagresFields(RunContext &run)
{
    // Only accounts with at least one derived field land here, in CONTAC order.
    QList<BankFields> changes;
    for (const QSqlRecord &r : run.select(QStringLiteral("select C.BANCO, c.AGENCIA, C.CONTA, C.CONTAC, C.RECUR,\n"
                                                         "       C.AGENCIA_XML, C.DVAGENCIA_XML, C.CONTA_XML, "
                                                         "C.DV_CONTA_XML\n"
                                                         "from DESCON C\n"
                                                         "order by C.CONTAC"))) {
        BankFields f{r.value(QStringLiteral("CONTA")).toString(), r.value(QStringLiteral("AGENCIA_XML")).toString(),
                     r.value(QStringLiteral("DVAGENCIA_XML")).toString(),
                     r.value(QStringLiteral("CONTA_XML")).toString(),
                     r.value(QStringLiteral("DV_CONTA_XML")).toString()};
        bool changed = false;
        // Blank is judged after trimming, so a field holding only spaces is derived again; the
        // agency and its digit are replaced together, even when the stored digit was filled.
        if (f.agencia.trimmed().isEmpty()) {
            const SagresNumber a = splitSagresNumber(r.value(QStringLiteral("AGENCIA")).toString(), 7);
            f.agencia = a.number;
            f.dvAgencia = a.digit;
            changed = true;
        }
        if (f.numero.trimmed().isEmpty()) {
            // The full account (CONTAC), not CONTA, feeds the split, with a width of 20 against
            // the agency's 7.
            const SagresNumber c = splitSagresNumber(r.value(QStringLiteral("CONTAC")).toString(), 20);
            f.numero = c.number;
            f.dvConta = c.digit;
            changed = true;
        }
        if (changed)
            changes.append(f);
    }
    if (changes.isEmpty())
        return CheckOutcome::Continue;

    QString error;
    {
        // Inside the run's transaction: a failure undoes these updates only.
        TransactionGuard transaction(run.dm().connection(), QStringLiteral("SAGRES_CONTAS_SAGRES"));
        // Stops at the first failing block; since all blocks share one transaction, the rollback
        // below also undoes the blocks that succeeded. Example: 250 changes with a failure in the
        // second block send two blocks and roll back the first.
        for (qsizetype from = 0; from < changes.size() && error.isEmpty(); from += RowsPerBlock) {
            Sql::Query q(run.dm().connection());
            if (!q.exec(updateBlock(changes, from, std::min<qsizetype>(RowsPerBlock, changes.size() - from))))
                error = q.lastError();
        }
        // A failed commit is handled like a failed statement and rolled back.
        if (error.isEmpty() && !transaction.commit())
            error = transaction.lastError();
        if (!error.isEmpty())
            transaction.rollback();
    }
    // The run goes on without the fields, but the user must learn why those
    // accounts reach the court without agency or account.
    if (!error.isEmpty())
        for (const BankFields &f : changes)
            run.logError(
                0, QStringLiteral("CONTAS BANCÁRIAS"), f.conta.trimmed(),
                QStringLiteral("AGÊNCIA E CONTA DO SAGRES NÃO GRAVADAS NO CADASTRO DA CONTA BANCÁRIA"),
                QStringLiteral("A CONTA SERÁ ENVIADA SEM AGÊNCIA E CONTA. CORRIJA O PROBLEMA ABAIXO E GERE "
                               "OS ARQUIVOS NOVAMENTE. ERRO DO BANCO DE DADOS: ") +
                    error);
    // The outcome is Continue whether the updates were saved or not.
    return CheckOutcome::Continue;
}

// C18: any of the month's journal lines with an account (BALCO) but no SEQ_SAGRES, limited to the
// run's entities, ends the run.
CheckOutcome entriesWithoutSequence(RunContext &run)
{
    const RunState &s = run.state();
    // December also requires the closing entries (IE 32 and above).
    const QString ie = s.dates.monthText() == QLatin1String("12") ? QString() : QStringLiteral(" AND (A.IE < 32) ");
    // TIPO, CODLO_TCE and DISTINCT only shape the rows; because of the inner joins, a line whose
    // account or entity (UG) has no match in CONPLA_TCE or TABEMPRESA is not counted.
    const QList<QSqlRecord> rows = run.select(
        QStringLiteral("SELECT DISTINCT    A.SEQ_SAGRES,    A.DATAE,    CASE      WHEN (A.IE < 4) THEN '1'      WHEN "
                       "((A.IE >=4) AND (A.IE < 32)) THEN '2'      WHEN (A.IE >= 32) THEN '3'    ELSE '0'    END AS "
                       "\"TIPO\",    E.CODLO_TCE FROM CONDIA_TCE A INNER JOIN CONPLA_TCE P ON P.BALCO = A.BALCO INNER "
                       "JOIN TABEMPRESA E ON E.EMPRESA = A.UG  WHERE     (A.DATAE >= ") +
        s.dates.firstDayText + QStringLiteral(" AND A.DATAE <= ") + s.dates.lastDayText +
        QStringLiteral(") AND (NOT A.BALCO IS NULL) AND (A.SEQ_SAGRES IS NULL) ") + ie + QStringLiteral(" ") +
        s.filtroEmpresa(QStringLiteral("E.EMPRESA")) + QStringLiteral(" ORDER BY A.SEQ_SAGRES"));
    if (rows.isEmpty())
        return CheckOutcome::Continue;
    return endRun(
        run, QStringLiteral("TCE-RR"),
        QStringLiteral("Existem Lançamentos de Rotina sem Identificação para o SAGRES, para Corrigir...") +
            QStringLiteral("\r\n") +
            QStringLiteral("Efetue Novamente os Lançamentos de Rotina no Módulo Diário/Razão para o Perído!") +
            QStringLiteral("\r\n\r\n") + QStringLiteral("Se o Problema Persistir Entre em Contato com o Suporte"),
        Icon::Information);
}

// C19: bank accounts of every entity with a null CLASSPI, listed per entity, after which the user
// decides whether to go on.
CheckOutcome accountsWithoutClassification(RunContext &run)
{
    QList<QSqlRecord> rows = run.select(
        QStringLiteral("SELECT TABEMPRESA.EMPRESA, TABEMPRESA.NOME, DESCON.BANCO, DESCON.AGENCIA, DESCON.CONTA, "
                       "DESCON.CONTAC\n"
                       "from DESCON\n"
                       "INNER JOIN TABEMPRESA ON TABEMPRESA.EMPRESA = DESCON.EMPRESA\n"
                       "WHERE DESCON.CLASSPI is null"));
    if (rows.isEmpty())
        return CheckOutcome::Continue;
    // The statement has no ORDER BY; sorting on the numeric entity code puts each entity's
    // accounts together for the grouping below, and the stable sort keeps the server's order
    // within an entity.
    std::stable_sort(rows.begin(), rows.end(), [](const QSqlRecord &a, const QSqlRecord &b) {
        return a.value(QStringLiteral("EMPRESA")).toLongLong() < b.value(QStringLiteral("EMPRESA")).toLongLong();
    });
    Report report = checkReport(run, QStringLiteral("RelatorioContasSemClassificacao"),
                                QStringLiteral("RELATORIO DE ERROS - EXPORTAÇÃO SAGRES"));
    report.subtitles << QStringLiteral("DETALHAMENTO DAS CONTAS BANCÁRIAS");
    report.notes << QStringLiteral("As Contas listadas abaixo estão sem a classificação do TCE-RR, corrija no cadastro "
                                   "de contas bancárias e depois gere o Diário")
                 << QStringLiteral("Novamente para corrigir os lançamentos.");
    // Groups are keyed by the entity's text form, while the heading adds its name.
    const auto entity = [](const QSqlRecord &r) { return text(r.value(QStringLiteral("EMPRESA"))); };
    for (const QList<QSqlRecord> &group : groupsBy(rows, entity)) {
        ReportSection s;
        s.heading = QStringLiteral("Entidade: ") + entityText(group.first().value(QStringLiteral("EMPRESA")),
                                                              group.first().value(QStringLiteral("NOME")));
        s.columns = {QStringLiteral("Banco"), QStringLiteral("Agência"), QStringLiteral("Conta"),
                     QStringLiteral("Conta Completa")};
        for (const QSqlRecord &r : group)
            s.rows << QStringList{text(r.value(QStringLiteral("BANCO"))), text(r.value(QStringLiteral("AGENCIA"))),
                                  text(r.value(QStringLiteral("CONTA"))), text(r.value(QStringLiteral("CONTAC")))};
        report.sections << s;
    }
    showReport(run, report);
    // Asks whether to generate anyway, passing No as the answer to askToStop, where C9, C13 and
    // C15 pass Yes.
    return askToStop(run, Confirmacao, QStringLiteral("Deseja Gerar os Arquivos mesmo Assim?"), Icon::Question,
                     UserDialogs::Answer::No);
}

} // namespace Checks
