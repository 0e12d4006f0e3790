/*
 * Checks C10 to C13 and C15 on payment orders, their apportionment to commitments
 * (RATEIO_PAGAMENTO) and the payables. C10 ends the run outright. C11 and C12 share a dialog in
 * which either button ends the run and closing it goes on. C13 and C15 show a report and ask
 * whether to stop. The month-bound statements use the run's first and last day texts, while C15
 * reads its year from CADCLI.MEXER.
 */
#include "export/checks/Checks.h"

#include <QHash>

#include "export/checks/CheckSupport.h"

namespace Checks {

namespace {

using Icon = UserDialogs::Icon;

// Menu path shared by the C10, C11 and C12 messages.
QString rateioMenu()
{
    return QStringLiteral("Entre no módulo contas, no menu ") + quoted(QStringLiteral("Conta Corrente")) +
           QStringLiteral(" - ") + quoted(QStringLiteral("6-Ordem de pagamento")) + QStringLiteral(" - ") +
           quoted(QStringLiteral("6-Efetuar Rateio dos cheques p/ empenhos"));
}

QString paymentsWithoutCommitmentText()
{
    return QStringLiteral("Foram encontrados alguns pagamentos sem especificação do empenho!") + CR + rateioMenu();
}

// The dialog of C11 and C12: "Vou efetuar!" ends the run, "Já efetuei!" names
// the first row to look at and ends it, closing the dialog goes on.
CheckOutcome apportionmentDialog(RunContext &run, const QString &text, const QString &whereToLook)
{
    // Buttons are numbered from 0 in the order given, so 1 is "Já efetuei!" and 0 is "Vou
    // efetuar!".
    const int choice =
        run.dialogs().choose(QStringLiteral("DIARIO TCE"), text, Icon::Information, QStringLiteral("&Vou efetuar!"),
                             QStringLiteral("&Já efetuei!"), UserDialogs::Closed);
    if (choice == UserDialogs::Closed)
        return CheckOutcome::Continue;
    // Choice 0 skips the message and ends the run directly.
    if (choice == 1)
        run.dialogs().message(QStringLiteral("Atenção"),
                              QStringLiteral("Se o Rateio já foi efetuado. Então verifique um possível problema com ") +
                                  whereToLook + QStringLiteral("!"),
                              Icon::Warning);
    return CheckOutcome::EndRun;
}

} // namespace

// C10: the month's paid orders (COMP = 'S', DTPAG within the month) that have an apportionment
// line with a null ID; the inner join drops orders with no apportionment at all, which C11 covers.
CheckOutcome paymentsWithoutCommitment(RunContext &run)
{
    const MonthDates &d = run.state().dates;
    const QList<QSqlRecord> rows = run.select(
        QStringLiteral("SELECT ORDPAG.ORDPG FROM ORDPAG  INNER JOIN RATEIO_PAGAMENTO RP ON RP.ORDPG=ORDPAG.ORDPG WHERE "
                       "ID IS NULL AND ORDPAG.COMP='S' AND  ORDPAG.DTPAG>=") +
        d.firstDayText + QStringLiteral(" AND  ORDPAG.DTPAG<=") + d.lastDayText);
    if (rows.isEmpty())
        return CheckOutcome::Continue;
    return endRun(run, Interrompido, paymentsWithoutCommitmentText(), Icon::Warning);
}

QList<QSqlRecord> ordersWithoutApportionmentRows(RunContext &run)
{
    // The rows of "ORDPAG LEFT JOIN RATEIO_PAGAMENTO RP ON RP.ORDPG = ORDPAG.ORDPG
    // WHERE RP.ID IS NULL" for the month's orders, read as two statements
    // linear in their rows: where RATEIO_PAGAMENTO.ORDPG has no index, the
    // outer join reads the whole apportionment table once per order.
    const MonthDates &d = run.state().dates;
    // Both statements below share this filter, so the apportionment counts and the order list
    // cover the same orders.
    const QString monthOrders = QStringLiteral("ORDPAG.COMP='S' AND ORDPAG.DTPAG>=") + d.firstDayText
                                + QStringLiteral(" AND ORDPAG.DTPAG<=") + d.lastDayText;
    // Per order: how many apportionment rows it has and how many of them lack an ID.
    struct Apportioned {
        int rows = 0;
        int withoutId = 0;
    };
    QHash<qint64, Apportioned> apportioned;
    // Streamed one row at a time, only to fill the counts.
    const std::unique_ptr<RowStream> lines =
        run.stream(QStringLiteral("SELECT RP.ORDPG, CASE WHEN RP.ID IS NULL THEN 1 ELSE 0 END AS SEM_ID FROM "
                                  "RATEIO_PAGAMENTO RP INNER JOIN ORDPAG ON ORDPAG.ORDPG = RP.ORDPG WHERE ")
                   + monthOrders);
    while (lines->next()) {
        // operator[] creates a zeroed entry the first time an order number appears.
        Apportioned &a = apportioned[lines->value(0).toLongLong()];
        ++a.rows;
        // SEM_ID is 1 or 0, so the sum counts the rows without an ID.
        a.withoutId += lines->value(1).toInt();
    }
    QList<QSqlRecord> rows;
    for (const QSqlRecord &order :
         run.select(QStringLiteral("SELECT ORDPAG.ORDPG,ORDPAG.ORDPGSEQ,ORDPAG.EMPRESA FROM ORDPAG WHERE ") + monthOrders
                    + QStringLiteral(" ORDER BY ORDPAG.ORDPG"))) {
        // value() gives a zeroed entry for an order with no apportionment. Example: three rows
        // with two lacking an ID list the order twice; three rows all with IDs list it not at all;
        // no rows list it once.
        const Apportioned a = apportioned.value(order.value(0).toLongLong());
        // No apportionment: the order once, with the outer join's NULLs;
        // otherwise once per apportionment row without an ID.
        for (int i = 0; i < (a.rows == 0 ? 1 : a.withoutId); ++i)
            rows << order;
    }
    // Ordered by ORDPG, with each order's copies next to each other.
    return rows;
}

CheckOutcome ordersWithoutApportionment(RunContext &run)
{
    // Only whether rows exist and which comes first matter here; the number of rows is not shown.
    const QList<QSqlRecord> rows = ordersWithoutApportionmentRows(run);
    if (rows.isEmpty())
        return CheckOutcome::Continue;
    const QSqlRecord &first = rows.first();
    return apportionmentDialog(run, paymentsWithoutCommitmentText() + QStringLiteral("!"),
                               QStringLiteral("a ORDEM DE PAGAMENTO N.") +
                                   text(first.value(QStringLiteral("ORDPGSEQ"))) + QStringLiteral(" ENTIDADE:") +
                                   text(first.value(QStringLiteral("EMPRESA"))));
}

// C12: per commitment (PKEMP, NEMPG), the month's apportionment total by DTLAN, leaving out ITEM
// '99999', against the month's DESSUB payments by DTPAG for the same PKEMP, both cast to two
// decimals before comparing. Example: 150.00 apportioned against 100.00 paid is reported with DIF
// 50.00; equal totals are not.
CheckOutcome apportionmentAgainstPayments(RunContext &run)
{
    const QString ini = run.state().dates.firstDayText;
    const QString fim = run.state().dates.lastDayText;
    const QList<QSqlRecord> rows = run.select(
        QStringLiteral(
            "SELECT B.PKEMP,b.nempg,SUM(B.VALOR) RATEIO,(SELECT SUM(A.VAPAG) FROM DESSUB A WHERE A.DTPAG>=") +
        ini + QStringLiteral(" AND A.DTPAG<=") + fim +
        QStringLiteral(" AND A.PKEMP=B.PKEMP) DESSUB,SUM(B.VALOR) -(SELECT SUM(A.VAPAG) FROM DESSUB A WHERE "
                       "A.PKEMP=B.PKEMP AND   A.DTPAG>=") +
        ini + QStringLiteral(" AND A.DTPAG<=") + fim +
        QStringLiteral(" ) DIF FROM RATEIO_PAGAMENTO B WHERE  B.DTLAN>=") + ini + QStringLiteral(" AND B.DTLAN<=") +
        fim +
        // Nothing paid in the month is a total of 0, which an apportionment differs from.
        QStringLiteral(" AND ITEM <> '99999' GROUP BY 1,2 HAVING CAST(SUM(B.VALOR) AS NUMERIC(14,2)) <>CAST(COALESCE((SELECT "
                       "SUM(A.VAPAG) FROM DESSUB A WHERE A.PKEMP=B.PKEMP AND A.DTPAG>=") +
        ini + QStringLiteral(" AND A.DTPAG<=") + fim + QStringLiteral(" ),0) AS  NUMERIC(14,2)) "));
    // Any differing commitment brings up the dialog, which names only the first.
    if (rows.isEmpty())
        return CheckOutcome::Continue;
    return apportionmentDialog(
        run,
        QStringLiteral("Foram encontrados alguns Empenhos com problemas no rateio de pagamento!") + CR + rateioMenu() +
            QStringLiteral("!"),
        QStringLiteral("o empenho N.") + text(rows.first().value(QStringLiteral("NEMPG"))));
}

// C13: groups the month's apportionment lines with VADEM > 0 and a cheque other than 'DESCONTO' by
// CODLO, order, entity, commitment, instalment and year, keeping groups of more than one line.
// Lines without a matching DESPES, DESFOR, DESDIS, DESCON or VINCODIGO row drop out through the
// inner joins.
CheckOutcome ordersWithSeveralCheques(RunContext &run)
{
    const RunState &s = run.state();
    const QList<QSqlRecord> rows = run.select(
        QStringLiteral("SELECT C.CODLO, A.ORDPG, A.EMPRESA, A.NEMPG, A.NUMSUB, EXTRACT(YEAR FROM A.DTLAN), COUNT(*)  "
                       "FROM RATEIO_PAGAMENTO A         INNER JOIN DESPES B ON B.PKEMP = A.PKEMP         INNER JOIN "
                       "DESFOR D ON D.CODIF = B.CODIF         INNER JOIN DESDIS C ON C.FICHA = B.FICHA         INNER "
                       "JOIN DESCON E ON E.CONTA = A.CONTA         INNER JOIN VINCODIGO G ON B.VINGRUPO = G.VINGRUPO "
                       "AND B.VINCODIGO = G.VINCODIGO  WHERE      (A.DTLAN >= ") +
        s.dates.firstDayText + QStringLiteral(" AND A.DTLAN <= ") + s.dates.lastDayText +
        QStringLiteral(")  AND (B.VADEM > 0)  AND (A.CHEQN <> 'DESCONTO') ") +
        s.filtroEmpresa(QStringLiteral("C.EMPRESA")) +
        QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6  HAVING COUNT(*) > 1"));
    if (rows.isEmpty())
        return CheckOutcome::Continue;
    run.dialogs().message(QStringLiteral("TCE-RR"),
                          QStringLiteral("Reveja os pagamentos efetuado com vários cheque ou várias ") + CR +
                              QStringLiteral("contas numa mesma ordem de pagamento. Faça uma parcela para ") + CR +
                              QStringLiteral("cada cheque e/ou conta individualmente.") + CR + CR +
                              QStringLiteral("A seguir será demostrado um relatório com as Ordens de pagamentos que ") +
                              CR + QStringLiteral("estão nessa situação"),
                          Icon::Information);
    Report report = checkReport(run, QStringLiteral("RelatorioOrdensVariosCheques"),
                                QStringLiteral("Relação de Ordens de Pagamentos com mais de um CHEQUE cadastrado"));
    report.columns = {QStringLiteral("Entidade"), QStringLiteral("Ordem Pag."), QStringLiteral("Ano"),
                      QStringLiteral("Empenho"),  QStringLiteral("Parcela"),    QStringLiteral("Qtd. de Cheques")};
    report.footer = QStringLiteral("Inconsistencias para Exportação de Arquivos para o SAGRES");
    // Columns are read by position: 2 entity, 1 order, 5 year, 3 commitment, 4 instalment, 6
    // count, matching the report's column order.
    for (const QSqlRecord &r : rows)
        report.rows << QStringList{text(r.value(2)), text(r.value(1)), text(r.value(5)),
                                   text(r.value(3)), text(r.value(4)), text(r.value(6))};
    showReport(run, report);
    // Yes is passed as the stop answer, as in C15.
    return askToStop(run, QStringLiteral("Atenção"), QStringLiteral("Deseja interromper a exportação dos Arquivos ?"),
                     Icon::Information, UserDialogs::Answer::Yes);
}

// C15: commitments of sheets whose BALCO starts with 3211, with VADEM > 0 and dated in the year
// CADCLI.MEXER holds; unlike the other checks here, it reads neither the month's dates nor the
// entity filter.
CheckOutcome payablesOfTheExercise(RunContext &run)
{
    const QList<QSqlRecord> rows =
        run.select(QStringLiteral("SELECT D.EMPRESA, A.NEMPG, A.DATAE, A.VADEM, A.ANO_RESTO\n"
                                  "FROM DESPES A\n"
                                  "INNER JOIN DESDIS D ON D.FICHA = A.FICHA\n"
                                  "WHERE\n"
                                  "    D.BALCO LIKE '3211%'\n"
                                  "AND EXTRACT(YEAR FROM A.DATAE) = (SELECT MEXER FROM CADCLI)\n"
                                  "AND A.VADEM > 0\n"
                                  "ORDER BY D.EMPRESA,  A.NEMPG"));
    if (rows.isEmpty())
        return CheckOutcome::Continue;
    // The message comes before the report; the user then chooses whether to stop.
    run.dialogs().message(QStringLiteral("TCE-RR"),
                          QStringLiteral("Existem Restos à Pagar com Data do Empenho Dentro do Exercício Atual!") + CR +
                              QStringLiteral("Será Necessário Corrigir Essas Informações Antes de Continuar") + CR +
                              CR +
                              QStringLiteral("Será Exibido a Seguir uma Lista com Todos Esses Empenhos Relacionados") +
                              CR + QStringLiteral("Não é Recomendado Continuar Sem Corrigir Esse Problema!"),
                          Icon::Information);
    Report report =
        checkReport(run, QStringLiteral("RelatorioRestosDoExercicio"),
                    QStringLiteral("RELAÇÃO DE RESTOS A PAGAR COM DATA DE EMPENHO IGUAL A DATA DO EXERCÍCIO"));
    report.columns = {QStringLiteral("Entidade"), QStringLiteral("Empenho"), QStringLiteral("Data do Emp."),
                      QStringLiteral("Valor Emp."), QStringLiteral("Ano do Restos")};
    for (const QSqlRecord &r : rows)
        report.rows << QStringList{text(r.value(QStringLiteral("EMPRESA"))), text(r.value(QStringLiteral("NEMPG"))),
                                   dateText(r.value(QStringLiteral("DATAE"))),
                                   moneyText(r.value(QStringLiteral("VADEM"))),
                                   text(r.value(QStringLiteral("ANO_RESTO")))};
    showReport(run, report);
    return askToStop(run, Confirmacao,
                     QStringLiteral("Foi Encontrado Problemas nos Restos à Pagar!, Deseja Interromper a Exportação?"),
                     Icon::Question, UserDialogs::Answer::Yes);
}

} // namespace Checks
