/*
 * Writes two sections of the court export's auxiliary registers: the yearly budget, which is sent
 * only in January, and the budget units. Each function opens an ElementWriter for its section and
 * selects rows from the host database. For each row it logs every problem found under the
 * section's number, then writes the XML element anyway. It ends with finish() and returns
 * wroteAnything(). UnidadeOrcamentaria also leaves its month filter in the shared run state's
 * dateFilter, so code run after it sees that value.
 */
#include "export/registers/BudgetWriters.h"

#include <QSet>

#include "export/ElementWriter.h"
#include "export/RunContext.h"
#include "export/SagresXml.h"
#include "court/ValueForms.h"

namespace {

// Register names shown beside every logged problem: the first for the budget section (1), the
// second for the unit section (2).
const QString TipoOrcamento = QStringLiteral("ORÇAMENTO");
const QString TipoUnidade = QStringLiteral("UNIDADE ORCAMENTARIA");

// A column is empty when it reads as the empty string: null is, zero is not.
bool isEmptyText(const QVariant &value)
{
    return value.toString().isEmpty();
}

// Firebird compares text ignoring trailing spaces; the unit lookup must too.
QString unitKey(const QString &code)
{
    // Only trailing spaces are cut, so "01001  " and "01001" give the same key while "  01001"
    // keeps its leading spaces. Both the TABUNIDADE codes and each row's code go through this
    // before comparing.
    qsizetype end = code.size();
    while (end > 0 && code.at(end - 1) == QLatin1Char(' '))
        --end;
    return code.left(end);
}

// The year written is the one passed in. Its callers pass the exercise, not a year read from the
// law's own record.
void numberAndYear(SagresXmlWriter &xml, const QString &element, const QString &numero, const QString &ano)
{
    xml.startElement(element);
    xml.textElement(QStringLiteral("gen:numero"), numero);
    xml.textElement(QStringLiteral("gen:ano"), ano);
    xml.endElement();
}

QString budgetStatement()
{
    // The outer FROM decides how many rows come back: one for each PPA record of kind 'NV'. Every
    // other value is a scalar subquery repeated on each row. With no such PPA record there is no
    // row, and Orcamento logs a missing register.
    return QStringLiteral(
        "SELECT\n"
        "  (SELECT C.MEXER FROM CADCLI C) AS ANO,\n"
        "  (SELECT P.DTPUBL FROM PPA_CADASTRO P WHERE P.TIPO_LANC = 'NV' AND P.MODULO = 'PPA') AS DTPUBLICA_LOA,\n"
        "  (SELECT O.PERCE FROM PARAMORC O ) AS PERC_LOA,\n"
        // NUMEO_LOA: the host statement's own alias, kept with the statement.
        "  (SELECT C.LEI FROM PARAMORC C) AS NUMEO_LOA,\n"
        "  (SELECT P.DTPUBL FROM PPA_CADASTRO P WHERE P.TIPO_LANC = 'NV' AND P.MODULO = 'LDO') AS DTPUBLICA_LDO,\n"
        "  (SELECT P.LEI FROM PPA_CADASTRO P WHERE P.TIPO_LANC = 'NV' AND P.MODULO = 'LDO') AS LEI_LDO,\n"
        "  P.LEI AS LEI_PPA,\n"
        "  P.DTPUBL AS DTPUBLICA_PPA,\n"
        "  (SELECT FIRST 1 P.LEI FROM PPA_CADASTRO P WHERE P.TIPO_LANC = 'AL' AND P.MODULO = 'ALT') AS ALT_LEI_PPA,\n"
        "  (SELECT FIRST 1 P.DTPUBL FROM PPA_CADASTRO P WHERE P.TIPO_LANC = 'AL' AND P.MODULO = 'ALT') AS "
        "ALT_DTPUBLICA_PPA,\n"
        "  (SELECT SUM(D.DOTAC) FROM DESDIS D) AS DESPESA_FIXADA,\n"
        "  (SELECT SUM(R.TOTOR) FROM RECDIS R) AS RECEITA_PREVISTA\n"
        "FROM PPA_CADASTRO P WHERE P.TIPO_LANC = 'NV' AND P.MODULO = 'PPA'");
}

// A total over no card or no estimate is null: it is written as zero, and the
// log says which register is missing, each under its own identifier so that
// neither hides the other nor the checks logged before them.
QString budgetTotal(ElementWriter &w, const QSqlRecord &row, const char *column, const QString &erro,
                    const QString &solucao)
{
    // Null is tested before money() is called, so the missing-total message comes first in the
    // log. money() then gets the same column name as its identifier.
    const QVariant value = row.value(QLatin1String(column));
    if (value.isNull())
        w.error(1, TipoOrcamento, QLatin1String(column), erro, solucao);
    return w.money(value, 1, TipoOrcamento, QLatin1String(column), solucao);
}

} // namespace

// Writes one Orcamento element per selected row after logging every field check that fails. The
// return value is whatever finish() leaves in wroteAnything().
bool Orcamento(RunContext &run)
{
    ElementWriter w(
        run, {QStringLiteral("Orcamento"), QStringLiteral("CadastrosAuxiliares"), QStringLiteral("1. ORCAMENTO")});
    // Outside January nothing is selected: status "3" is set and the section is closed empty.
    if (run.state().month != 1) {
        w.setStatus(QStringLiteral("3"));
        w.finish();
        return w.wroteAnything();
    }
    const QList<QSqlRecord> rows = w.select(budgetStatement());
    // No PPA record: one error under identifier "0", then status "3". No element is written.
    if (rows.isEmpty()) {
        w.error(1, TipoOrcamento, QStringLiteral("0"), QStringLiteral("CADASTRO NÃO ENCONTRADO"),
                QStringLiteral("INFORME NO MODULO PPA/LDO MENU PROGRAMAS DA LDO, LEI DA LDO"));
        w.setStatus(QStringLiteral("3"));
        w.finish();
        return w.wroteAnything();
    }
    // Every law number below is paired with this exercise year, not with a year read from the row.
    const QString ano = run.state().exercicio;
    w.forEachRow(rows, [&](const QSqlRecord &row) {
        struct Check {
            bool failed;
            const char *erro;
            const char *solucao;
        };
        // Every check is evaluated before any is logged, so one row reports all of its missing
        // fields, not just the first.
        const Check checks[] = {
            {!isRealDate(row.value("DTPUBLICA_LOA")), "DATA DA PUBLICAÇÃO DA LOA",
             "INFORME NO MODULO PPA/LDO MENU LEI DO PPA, DATA DA LEI"},
            {isEmptyText(row.value("PERC_LOA")), "PERCENTUAL AUTORIZADO PARA SUPLEMENTAÇÃO DA LOA INVALIDO",
             "INFORME NO MODULO ORÇAMENTO MENU PARAMETROS, Nº DA LEI"},
            {isEmptyText(row.value("NUMEO_LOA")), "NUMERO DA LOA INVALIDO",
             "INFORME NO MODULO PPA/LDO MENU PROGRAMAS DO PPA, LEI DO PPA"},
            {!isRealDate(row.value("DTPUBLICA_LDO")), "DATA DE PUBLICAÇÃO DA LDO INVALIDA",
             "INFORME NO MODULO PPA/LDO MENU PROGRAMAS DA LDO, LEI DA LDO"},
            {isEmptyText(row.value("LEI_LDO")), "NUMERO DA LDO INVALIDO",
             "INFORME NO MODULO PPA/LDO MENU PROGRAMAS DA LDO, LEI DA LDO"},
            {isEmptyText(row.value("LEI_PPA")), "NUMERO DA LEI ORCAMENTARIA INVALIDO",
             "INFORME NO MODULO PPA/LDO MENU PROGRAMAS DO PPA, LEI DO PPA"},
            {!isRealDate(row.value("DTPUBLICA_PPA")), "DATA DE PUBLICAÇÃO DO PPA INVALIDA",
             "INFORME NO MODULO PPA/LDO MENU PROGRAMAS DO PPA, LEI DO PPA"},
            {isEmptyText(row.value("ALT_LEI_PPA")), "NUMERO DA LEI DE ALTERAÇÃO DO PPA INVALIDO",
             "INFORME NO MODULO PPA/LDO MENU ALTERAÇÕES"},
            {!isRealDate(row.value("ALT_DTPUBLICA_PPA")), "DATA DE PUBLICAÇÃO DA ALTERAÇÃO DO PPA INVALIDA",
             "INFORME NO MODULO PPA/LDO MENU ALTERAÇÕES"},
        };
        // Logged in table order with an empty identifier, ahead of the two totals.
        for (const Check &c : checks)
            if (c.failed)
                w.error(1, TipoOrcamento, QString(), QString::fromUtf8(c.erro), QString::fromUtf8(c.solucao));

        // Receita is evaluated before despesa, so a missing estimate is logged before a missing
        // card.
        const QString receita =
            budgetTotal(w, row, "RECEITA_PREVISTA", QStringLiteral("VALOR DA RECEITA PREVISTA INVALIDO"),
                        QStringLiteral("INFORME NO MODULO ORÇAMENTO A PREVISÃO DA RECEITA"));
        const QString despesa =
            budgetTotal(w, row, "DESPESA_FIXADA", QStringLiteral("VALOR DA DESPESA FIXADA INVALIDO"),
                        QStringLiteral("INFORME NO MODULO ORÇAMENTO AS DOTAÇÕES DA DESPESA"));
        const QVariant perc = row.value("PERC_LOA");

        SagresXmlWriter &xml = w.xml();
        xml.startElement(QStringLiteral("Orcamento"));
        xml.textElement(QStringLiteral("anoVigeLoa"), row.value("ANO").toString());
        xml.textElement(QStringLiteral("dataPublLoa"), dateForm(row.value("DTPUBLICA_LOA")));
        // A null percentage gives an empty element. Zero is not empty text, so it passes the check
        // above and is written through numberText.
        xml.textElement(QStringLiteral("percentualAutoSuplLoa"), perc.isNull() ? QString() : numberText(perc));
        // Unlike the LDO and PPA numbers, the LOA number is one text: the six-wide code form of
        // the number followed directly by the year, with no separator.
        xml.textElement(QStringLiteral("numeroLoa"), codeForm(row.value("NUMEO_LOA").toString(), 6) + ano);
        xml.textElement(QStringLiteral("dataPublLdo"), dateForm(row.value("DTPUBLICA_LDO")));
        numberAndYear(xml, QStringLiteral("numeroLdo"), codeForm(row.value("LEI_LDO").toString(), 6), ano);
        numberAndYear(xml, QStringLiteral("numeroLeiPpa"), codeForm(row.value("LEI_PPA").toString(), 6), ano);
        xml.textElement(QStringLiteral("dataPublPpa"), dateForm(row.value("DTPUBLICA_PPA")));
        numberAndYear(xml, QStringLiteral("numeroLeiAltePpa"), codeForm(row.value("ALT_LEI_PPA").toString(), 6),
                      ano);
        xml.textElement(QStringLiteral("dataPublAltePpa"), dateForm(row.value("ALT_DTPUBLICA_PPA")));
        xml.textElement(QStringLiteral("valorRecePrevista"), receita);
        xml.textElement(QStringLiteral("valorDespFixada"), despesa);
        xml.endElement();
    });
    w.finish();
    return w.wroteAnything();
}

// Writes one UnidadeOrcamentaria element per distinct unit row. Units missing from TABUNIDADE or
// with an empty code are still written, after their error is logged.
bool UnidadeOrcamentaria(RunContext &run)
{
    ElementWriter w(run, {QStringLiteral("UnidadeOrcamentaria"), QStringLiteral("CadastrosAuxiliares"),
                          QStringLiteral("2. UNIDADE ORCAMENTARIA")});
    RunState &s = run.state();
    const bool january = s.month == 1;
    const QString &ini = s.dates.firstDayText;
    const QString &fim = s.dates.lastDayText;
    // January applies no insertion filter, so every unit with a dotation can appear. Other months
    // keep only units inserted between the first and last day. The day texts are pasted into the
    // SQL as they are, so they must already be SQL literals. The result is also stored in the run
    // state.
    s.dateFilter = january ? QString()
                            : QStringLiteral(" AND (T.DT_INSERIR >= ") + ini + QStringLiteral(" AND T.DT_INSERIR<= ")
                                  + fim + QStringLiteral(")");
    // The manager filter goes into every branch in every month, January included. Only rows whose
    // manager's term starts in the reference month survive it.
    const QString manager =
        QStringLiteral(" AND (G.DTINI >= ") + ini + QStringLiteral(" AND G.DTINI<= ") + fim + QStringLiteral(")");

    // The branches are: units with non-extra dotations, the former unit of each carried-over
    // payable, and the former unit of payables still open on the first day per CALCULA_APAGAR.
    // UNION merges rows repeated across branches, but the same unit with two managers stays as two
    // rows.
    QString sql =
        QStringLiteral("SELECT DISTINCT T.CODLO AS \"UNIDADE\",\n"
                       "    CAST(SUBSTRING(COALESCE(T.NOME,'') FROM 1 FOR 60) AS VARCHAR(60)) AS \"NOME\",\n"
                       "    CAST(SUBSTRING(COALESCE(A.CPF,'') FROM 1 FOR 15) AS VARCHAR(15)) AS \"CPF\",\n"
                       "    G.DTINI AS \"DATAGESTOR\"\n"
                       "  FROM TABUNIDADE T\n"
                       "    INNER JOIN DESDIS D ON D.CODLO = T.CODLO\n"
                       "    INNER JOIN TABEMPRESA E ON E.EMPRESA = D.EMPRESA\n"
                       "    LEFT JOIN TCEPI_GESTOR G ON G.UNIDADE = T.CODLO\n"
                       "    LEFT JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO = G.CODIGO_AG\n"
                       "  WHERE (D.EXTRA = 'N') AND ((NOT T.CODLO IS NULL) AND (T.CODLO <> ''))\n"
                       "   ")
        + manager + s.dateFilter
        + QStringLiteral("\nUNION SELECT DISTINCT P.CODLO_ANT AS \"UNIDADE\",\n"
                         "    CAST(SUBSTRING(COALESCE(T.NOME,'') FROM 1 FOR 60) AS VARCHAR(60)),\n"
                         "    CAST(SUBSTRING(COALESCE(A.CPF,'') FROM 1 FOR 15) AS VARCHAR(15)),\n"
                         "    G.DTINI AS \"DATAGESTOR\"\n"
                         "  FROM DESPES P\n"
                         "    INNER JOIN TABUNIDADE T ON T.CODLO = P.CODLO_ANT\n"
                         "    LEFT JOIN DESDIS D ON D.FICHA = P.FICHA\n"
                         "    LEFT JOIN TABEMPRESA E ON E.EMPRESA = D.EMPRESA\n"
                         "    LEFT JOIN TCEPI_GESTOR G ON G.UNIDADE = T.CODLO\n"
                         "    LEFT JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO = G.CODIGO_AG\n"
                         "  WHERE (NOT E.EMPRESA IS NULL) AND ((NOT P.CODLO_ANT IS NULL) AND (P.CODLO_ANT <> ''))\n"
                         "   ")
        + manager
        + s.dateFilter
        // The manager is joined on the payable's own unit code: the manager
        // register offers these codes even when TABUNIDADE lacks them, and
        // such a payable must reach the check of a missing unit below.
        + QStringLiteral("\nUNION SELECT DISTINCT P.CODLO_ANT AS \"UNIDADE\",\n"
                         "    CAST(SUBSTRING(COALESCE(T.NOME,'') FROM 1 FOR 60) AS VARCHAR(60)),\n"
                         "    CAST(SUBSTRING(COALESCE(A.CPF,'') FROM 1 FOR 15) AS VARCHAR(15)),\n"
                         "    G.DTINI AS \"DATAGESTOR\"\n"
                         "  FROM CALCULA_APAGAR(")
        + ini
        + QStringLiteral(") C\n"
                         "    INNER JOIN DESDIS D ON D.FICHA = C.FICHA\n"
                         "    INNER JOIN DESPES P ON P.PKEMP = C.PKEMP\n"
                         "    LEFT JOIN TABUNIDADE T ON T.CODLO = P.CODLO_ANT\n"
                         "    LEFT JOIN TABEMPRESA E ON E.EMPRESA = D.EMPRESA\n"
                         "    LEFT JOIN TCEPI_GESTOR G ON G.UNIDADE = P.CODLO_ANT\n"
                         "    LEFT JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO = G.CODIGO_AG\n"
                         "  WHERE (D.BALCO LIKE '3211%') AND (C.VADEM > 0)\n"
                         "    AND ((NOT P.CODLO_ANT IS NULL) AND (P.CODLO_ANT <> ''))")
        + s.dateFilter + QStringLiteral("\n   ") + manager;
    // January also sends each entity's own court unit code, even one that has no dotation or
    // payable.
    if (january)
        sql += QStringLiteral("\nUNION SELECT DISTINCT T.CODLO AS \"UNIDADE\",\n"
                              "    CAST(SUBSTRING(COALESCE(T.NOME,'') FROM 1 FOR 60) AS VARCHAR(60)),\n"
                              "    CAST(SUBSTRING(COALESCE(A.CPF,'') FROM 1 FOR 15) AS VARCHAR(15)),\n"
                              "    G.DTINI AS \"DATAGESTOR\"\n"
                              "  FROM TABEMPRESA E\n"
                              "    LEFT JOIN TABUNIDADE T ON T.CODLO = E.CODLO_TCE\n"
                              "    LEFT JOIN TCEPI_GESTOR G ON G.UNIDADE = E.CODLO_TCE\n"
                              "    LEFT JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO = G.CODIGO_AG\n"
                              "  WHERE ((NOT E.CODLO_TCE IS NULL) AND (E.CODLO_TCE <> ''))\n"
                              "   ")
               + manager;

    const QList<QSqlRecord> rows = w.select(sql);
    // The units of the exercise, read once for every row's lookup.
    QSet<QString> units;
    // The TABUNIDADE codes are read only when there is a row to check them against.
    if (!rows.isEmpty())
        for (const QSqlRecord &u : w.select(QStringLiteral("SELECT CODLO FROM TABUNIDADE")))
            units.insert(unitKey(u.value(0).toString()));

    const QString ano = s.exercicio;
    w.forEachRow(rows, [&](const QSqlRecord &row) {
        const QString unidade = row.value("UNIDADE").toString();
        const QString nome = row.value("NOME").toString();
        const QString cpf = row.value("CPF").toString();
        // The checks go from the most basic down. An empty code or one unknown to the exercise
        // stops there, so name and manager are checked only for known units.
        if (unidade.isEmpty()) {
            w.error(2, TipoUnidade, unidade, QStringLiteral("CODIGO DA UNIDADE ORCAMENTARIA INVALIDO"),
                    QStringLiteral("INFORME NO MODULO CONTAS MENU CADASTRO AUXILIARES, TABELA DA DESPESA"));
        } else if (!units.contains(unitKey(unidade))) {
            w.error(2, TipoUnidade, unidade,
                    QStringLiteral("CÓDIGO DA UNIDADE ORÇAMENTÁRIA INEXISTENTE NO EXERCÍCIO ATUAL"),
                    QStringLiteral("ALTERE OS EMPENHOS DE RESTOS A PAGAR INFORMANDO UMA UNIDADE EXISTENTE"));
        } else {
            if (nome.isEmpty())
                w.error(2, TipoUnidade, unidade, QStringLiteral("DENOMINACAO DA UNIDADE ORCAMENTARIA INVALIDO"),
                        QStringLiteral(
                            "INFORME OU CADASTRE-A NO MODULO CONTAS MENU CADASTRO AUXILIARES, TABELA DA DESPESA"));
            // A CPF with no digits at all counts as a missing manager, just as a null manager join
            // does.
            if (onlyDigits(cpf).isEmpty())
                w.error(2, TipoUnidade, unidade, QStringLiteral("GESTOR NÃO ENCONTRADO"),
                        QStringLiteral("INFORME NO MENU \"CADASTROS AUXILIARES\" > \"CADASTRO DE GESTORES "
                                       "(VERIFIQUE SE AS DATAS ESTÃO NO EXERCICIO)\""));
        }

        // The element is written whatever was logged above; the log is what marks the row as
        // wrong.
        SagresXmlWriter &xml = w.xml();
        xml.startElement(QStringLiteral("UnidadeOrcamentaria"));
        xml.textElement(QStringLiteral("codigoUnidOrcamentaria"), codeForm(unidade, 6));
        xml.textElement(QStringLiteral("nomeUnidOrcamentaria"), sagresText(nome, 50));
        xml.textElement(QStringLiteral("cpfGestor"), codeForm(cpf, 11));
        // Act type "4" and act number "000001" are fixed for every unit. Only the year varies, and
        // it comes from the exercise.
        xml.textElement(QStringLiteral("tipoAtoJuridico"), QStringLiteral("4"));
        numberAndYear(xml, QStringLiteral("numeroAtoQueNomeGestor"), QStringLiteral("000001"), ano);
        // The manager's term start date is sent as the publication date of the act.
        xml.textElement(QStringLiteral("dataPublAtoQueNomeGestor"), dateForm(row.value("DATAGESTOR")));
        xml.endElement();
    });
    w.finish();
    return w.wroteAnything();
}
