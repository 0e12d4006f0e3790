/*
 * Compares the execution cards (DESDIS) with the budget cards (DESORC) of the same FICHA and, when
 * any differ, reports each kind of difference in its own section and asks whether to go on. Two
 * queries feed the check. Each row carries a SEQ and a TIPO naming the kind, and both queries
 * order by SEQ first, so groupsBy on TIPO yields one group per kind. Money columns go through
 * Checks::moneyText, and the difference between the two appropriations is computed in whole cents.
 */
#include "export/checks/Checks.h"

#include "export/checks/CheckSupport.h"
#include "court/ValueForms.h"

namespace Checks {

namespace {

// Characteristics of the execution cards that differ from the budget cards.
const char *const Characteristics =
    R"SQL(select 1 AS "SEQ", 'FUNCAO' AS "TIPO", DESDIS.EMPRESA, DESDIS.FICHA, DESDIS.FUNCAO AS "EXECUCAO", DESORC.FUNCAO as "ORCAMENTO" from DESDIS
INNER join DESORC on DESORC.FICHA = DESDIS.FICHA
where DESDIS.FUNCAO <> DESORC.FUNCAO
UNION
select 2 AS "SEQ", 'SUBFUNCAO' AS "TIPO", DESDIS.EMPRESA, DESDIS.FICHA, DESDIS.SUBFUNCAO AS "EXECUCAO", DESORC.SUBFUNCAO as "ORCAMENTO" from DESDIS
INNER join DESORC on DESORC.FICHA = DESDIS.FICHA
where DESDIS.SUBFUNCAO <> DESORC.SUBFUNCAO
UNION
select 3 AS "SEQ", 'PROGRAMA' AS "TIPO", DESDIS.EMPRESA, DESDIS.FICHA, DESDIS.PROGRAMA AS "EXECUCAO", DESORC.PROGRAMA as "ORCAMENTO" from DESDIS
INNER join DESORC on DESORC.FICHA = DESDIS.FICHA
where DESDIS.PROGRAMA <> DESORC.PROGRAMA
UNION
select 4 AS "SEQ", 'AÇÃO' AS "TIPO", DESDIS.EMPRESA, DESDIS.FICHA, DESDIS.PROJATIV AS "EXECUCAO", DESORC.PROJATIV as "ORCAMENTO" from DESDIS
INNER join DESORC on DESORC.FICHA = DESDIS.FICHA
where DESDIS.PROJATIV <> DESORC.PROJATIV
UNION
select 5 AS "SEQ", 'CATEGORIA ECONOMICA' AS "TIPO", DESDIS.EMPRESA, DESDIS.FICHA, SUBSTRING(DESDIS.CATEC FROM 1 FOR 9) AS "EXECUCAO", SUBSTRING(DESORC.CATEC FROM 1 FOR 9) as "ORCAMENTO" from DESDIS
INNER join DESORC on DESORC.FICHA = DESDIS.FICHA
where SUBSTRING(DESDIS.CATEC FROM 1 FOR 9) <> SUBSTRING(DESORC.CATEC FROM 1 FOR 9)
UNION
select 6 AS "SEQ", 'FONTE' AS "TIPO",  DESDIS.EMPRESA, DESDIS.FICHA, DESDIS.FONGRUPO AS "EXECUCAO", DESORC.FONGRUPO as "ORCAMENTO" from DESDIS
INNER join DESORC on DESORC.FICHA = DESDIS.FICHA
where DESDIS.FONGRUPO <> DESORC.FONGRUPO
order by 1, 3, 4)SQL";

// Appropriations that differ from the budget or that it lacks.
const char *const Appropriations =
    R"SQL(select 7 AS "SEQ", 'DOTAÇÃO COM VALOR DIFERENTE' AS "TIPO",  DESDIS.EMPRESA, DESDIS.FICHA, DESDIS.DOTAC AS "EXECUCAO", DESORC.DOTAC as "ORCAMENTO"
from DESDIS
INNER join DESORC on DESORC.FICHA = DESDIS.FICHA
where DESDIS.DOTAC <> DESORC.DOTAC AND DESDIS.DOTAC > 0
UNION
select 8 AS "SEQ", 'DOTAÇÃO NÃO EXISTE NO ORÇAMENTO' AS "TIPO",  DESDIS.EMPRESA, DESDIS.FICHA, DESDIS.DOTAC AS "EXECUCAO", DESORC.DOTAC as "ORCAMENTO"
from DESDIS
LEFT join DESORC on DESORC.FICHA = DESDIS.FICHA
where DESDIS.DOTAC > 0 AND DESORC.DOTAC IS NULL
order by 1, 3, 4)SQL";

// Trimmed by text(), so 'FONTE', padded to the length of 'CATEGORIA ECONOMICA', keys and heads its
// section as plain FONTE.
QString tipoOf(const QSqlRecord &r)
{
    // A literal of a UNION comes padded to the longest one.
    return text(r.value(QStringLiteral("TIPO")));
}


// The value rounded to cents, as a whole number of cents; false when it is
// not a number or does not fit in 64 bits.
bool cents(const QVariant &value, qint64 *out)
{
    bool ok = false;
    // decimalForm gives the value with two decimals and a comma separator, the form moneyText also
    // reads, e.g. 1234.5 becomes "1234,50".
    QString t = decimalForm(value, 2, &ok);
    if (!ok)
        return false;
    // Dropping the comma leaves the cents as one integer: "1234,50" becomes "123450". toLongLong
    // fails when the number does not fit in 64 bits.
    t.remove(QLatin1Char(','));
    *out = t.toLongLong(&ok);
    return ok;
}

// A number of cents as decimal text ("-12.05").
QString centsText(qint64 c)
{
    // Sign and magnitude are built apart so that amounts under one real keep their sign: for c =
    // -5, c/100 is 0, and only the separate prefix turns the text into "-0.05".
    const QString digits = QString::number(c < 0 ? -(c / 100) : c / 100);
    // C++ division truncates toward zero, so a negative c has a negative remainder: -1205 gives
    // -12 and -5, shown as "-12.05".
    const qint64 rest = c % 100 < 0 ? -(c % 100) : c % 100;
    return (c < 0 ? QStringLiteral("-") : QString()) + digits + QLatin1Char('.')
           + QString::number(rest).rightJustified(2, QLatin1Char('0'));
}

} // namespace

CheckOutcome cardsAgainstBudget(RunContext &run)
{
    // Both queries run before anything is shown, so the report lists characteristic and
    // appropriation differences together.
    const QList<QSqlRecord> characteristics = run.select(QString::fromUtf8(Characteristics));
    const QList<QSqlRecord> appropriations = run.select(QString::fromUtf8(Appropriations));
    // With no difference of either kind the run goes on with no report and no question.
    if (characteristics.isEmpty() && appropriations.isEmpty())
        return CheckOutcome::Continue;

    Report report = checkReport(run, QStringLiteral("RelatorioFichasOrcamento"),
                                QStringLiteral("RELATORIO DE ERROS - EXPORTAÇÃO SAGRES"));
    report.subtitles << QStringLiteral("INCONSISTÊNCIA NAS CARACTERISTICAS DA FICHA");
    report.notes << QStringLiteral(
                        "As fichas do Orçamento e da Execução devem ter as mesmas caracteristicas, os campos "
                        "que serão verificadas pelo ")
                 << QStringLiteral("SAGRES são: Função, Subfunção, Programa, Ação, Categoria Econômicas, Natureza da "
                                   "Despesa, Modalidade de Aplicação,")
                 << QStringLiteral("Elemento de Despesa, Fonte de Recurso e o valor das Dotações Orçamentárias.");
    // Rows come ordered by SEQ, entity and card, so each TIPO forms one consecutive group whose
    // rows appear by entity and card.
    for (const QList<QSqlRecord> &group : groupsBy(characteristics, tipoOf)) {
        const QString tipo = tipoOf(group.first());
        ReportSection s;
        s.heading = tipo;
        // The column headings repeat the kind, e.g. "FONTE EXECUÇÃO" and "FONTE ORÇAMENTO".
        s.columns = {QStringLiteral("FICHA"), tipo + QStringLiteral(" EXECUÇÃO"), tipo + QStringLiteral(" ORÇAMENTO"),
                     QStringLiteral("ENTIDADE")};
        for (const QSqlRecord &r : group)
            s.rows << QStringList{text(r.value(QStringLiteral("FICHA"))), text(r.value(QStringLiteral("EXECUCAO"))),
                                  text(r.value(QStringLiteral("ORCAMENTO"))), text(r.value(QStringLiteral("EMPRESA")))};
        report.sections << s;
    }
    for (const QList<QSqlRecord> &group : groupsBy(appropriations, tipoOf)) {
        // SEQ 7 marks appropriations present on both sides with different values. Only those get a
        // difference column, since SEQ 8 rows have no budget value.
        const bool different = group.first().value(QStringLiteral("SEQ")).toInt() == 7;
        ReportSection s;
        s.heading = tipoOf(group.first());
        s.columns = {QStringLiteral("FICHA"), QStringLiteral("VALOR NA EXECUÇÃO"), QStringLiteral("VALOR NO ORÇAMENTO"),
                     QStringLiteral("ENTIDADE")};
        if (different)
            s.columns << QStringLiteral("DIFERENÇA");
        for (const QSqlRecord &r : group) {
            QStringList row{text(r.value(QStringLiteral("FICHA"))), Checks::moneyText(r.value(QStringLiteral("EXECUCAO"))),
                            Checks::moneyText(r.value(QStringLiteral("ORCAMENTO"))), text(r.value(QStringLiteral("EMPRESA")))};
            if (different) {
                // Whole cents, so that the difference is exact.
                qint64 orcamento = 0, execucao = 0;
                qint64 difference = 0;
                // The difference is budget minus execution: 1000.00 budgeted and 1250.50 executed
                // give 100000 - 125050 = -25050 cents, which centsText writes as "-250.50" before
                // moneyText formats it. A value that cannot be read, or a subtraction that would
                // overflow, leaves the cell empty.
                if (cents(r.value(QStringLiteral("ORCAMENTO")), &orcamento)
                    && cents(r.value(QStringLiteral("EXECUCAO")), &execucao)
                    && !__builtin_sub_overflow(orcamento, execucao, &difference))
                    row << Checks::moneyText(centsText(difference));
                else
                    row << QString();
            }
            s.rows << row;
        }
        report.sections << s;
    }
    showReport(run, report);
    // Answering No ends the run; any other answer lets the files be generated despite the
    // differences.
    return askToStop(run, Confirmacao, QStringLiteral("Deseja Gerar os Arquivos mesmo Assim?"),
                     UserDialogs::Icon::Question, UserDialogs::Answer::No);
}

} // namespace Checks
