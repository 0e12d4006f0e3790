/*
 * Writes the political agent, ordainer and manager elements of the CadastrosAuxiliares file. Each
 * writer builds an ElementWriter from its element name, file base and status caption, builds a
 * statement from the run's month and entity conditions, emits one element per row through xml(),
 * then calls finish() and returns wroteAnything(). AgentePolitico also validates each row: it logs
 * problems with error() but still writes the element. Ordenador and Gestor share termColumns and
 * termWhere, so one row stands for one term end that falls in the month.
 */
#include "export/registers/AgentWriters.h"
#include "export/ElementWriter.h"

#include "export/RunContext.h"
#include "court/FieldConversions.h"
#include "court/ValueForms.h"

namespace {

const QString CadastrosAuxiliares = QStringLiteral("CadastrosAuxiliares");

bool blank(const QSqlRecord &row, const char *column)
{
    // Text made only of whitespace counts as blank, as does a missing value.
    return recordText(row, column).trimmed().isEmpty();
}

// The month goes into the statement as a number ("03" -> 3).
QString monthNumber(const RunState &s)
{
    // toInt drops the leading zero, so the month goes into the EXTRACT comparisons as a bare
    // integer; month text that is not a number gives 0 and matches no month.
    return QString::number(s.dates.monthText().toInt());
}

// The two CASE columns shared by the term writers: the date of whichever end
// of the term falls in the month (the start when both do) and its type.
QString termColumns(const QString &alias, const QString &mm)
{
    // Only the month part of each date is compared, not its year. With mm 3, a term from 10 March
    // to 31 December yields DTINI and '1', while a term from January to March yields DTFIM and
    // '2'.
    const QString ini = QStringLiteral("((EXTRACT(MONTH FROM ") + alias + QStringLiteral(".DTINI)) = ") + mm
                        + QStringLiteral(")");
    const QString fim = QStringLiteral("((EXTRACT(MONTH FROM ") + alias + QStringLiteral(".DTFIM)) = ") + mm
                        + QStringLiteral(")");
    return QStringLiteral("  case\n    WHEN ") + ini + QStringLiteral(" THEN ") + alias
           + QStringLiteral(".DTINI\n    WHEN ") + fim + QStringLiteral(" THEN ") + alias
           + QStringLiteral(".DTFIM\n  END AS \"DATA\",\n  case\n    WHEN ") + ini
           + QStringLiteral(" THEN '1'\n    WHEN ") + fim
           + QStringLiteral(" THEN '2'\n    ELSE '1'\n  END AS \"TIPO\"\n");
}

QString termWhere(const QString &alias, const QString &mm)
{
    // The same two conditions as the CASE columns, so every row read takes its date from one of
    // the WHENs and never falls to the ELSE with no date.
    return QStringLiteral("(((EXTRACT (MONTH FROM ") + alias + QStringLiteral(".DTINI)) = ") + mm
           + QStringLiteral(") OR ((EXTRACT (MONTH FROM ") + alias + QStringLiteral(".DTFIM)) = ") + mm
           + QStringLiteral("))");
}

} // namespace

bool AgentePolitico(RunContext &run)
{
    ElementWriter w(run,
                    {QStringLiteral("AgentePolitico"), CadastrosAuxiliares, QStringLiteral("11. AGENTE POLITICO")});
    RunState &s = run.state();
    // The filter is stored in the shared RunState, so it replaces whatever filter an earlier
    // writer left there.
    const bool january = s.dates.monthText() == QLatin1String("01");
    // January carries every agent registered so far; later months only the new ones.
    if (january)
        s.dateFilter = QStringLiteral(" AND (DATA <= ") + s.dates.lastDayText + QStringLiteral(")");
    else
        s.dateFilter = QStringLiteral(" AND (DATA >= ") + s.dates.firstDayText + QStringLiteral(" AND DATA <= ")
                        + s.dates.lastDayText + QStringLiteral(")");

    // Rows with a null TIPO never arrive, so the check below only catches blank texts and type 6.
    const QString sql = QStringLiteral("SELECT CODIGO, CPF, RG, ORGAO, NOME, MUNICIPIO, UF, EMAIL, TIPO, DATA\n"
                                       "FROM TCEPI_AGENTEPOLITICO\n"
                                       "WHERE (NOT TIPO IS NULL) ")
                        + s.dateFilter;

    const int seq = 11;
    const QString tipoErro = QStringLiteral("AGENTE POLITICO");
    const QString solucao = QStringLiteral("INFORME NESSE MODULO CADASTRO AUXILIARES MENU AGENTES POLITICOS");

    // The rows are read before the loop because the January check after it needs their count.
    const QList<QSqlRecord> rows = w.select(sql);
    w.forEachRow(rows, [&](const QSqlRecord &row) {
        const QString cpf = recordText(row, "CPF");
        const QString tipo = recordText(row, "TIPO");
        // Each failed check only logs an error. The element below is still written with the value
        // as read, and one row can log several errors.
        if (tipo.trimmed().isEmpty() || tipo.trimmed() == QLatin1String("6"))
            w.error(seq, tipoErro, cpf, QStringLiteral("TIPO INVÁLIDO OU NÃO INFORMADO"), solucao);
        if (!isRealDate(row.value(QStringLiteral("DATA"))))
            w.error(seq, tipoErro, cpf, QStringLiteral("DATA DE CADASTRO INVALIDA"), solucao);
        if (blank(row, "EMAIL"))
            w.error(seq, tipoErro, cpf, QStringLiteral("EMAIL NO CADASTRO INVALIDA"), solucao);
        // The check uses the trimmed CPF, but the untrimmed text goes into both the error and the
        // element.
        if (!isValidCpf(cpf.trimmed()))
            w.error(seq, tipoErro, cpf, QStringLiteral("CPF AGENTE POLITICO INVALIDO"), solucao);
        if (blank(row, "RG"))
            w.error(seq, tipoErro, cpf, QStringLiteral("RG NO CADASTRO INVALIDA"), solucao);
        if (blank(row, "ORGAO"))
            w.error(seq, tipoErro, cpf, QStringLiteral("ORGAO EXPEDITOR NO CADASTRO INVALIDA"), solucao);

        SagresXmlWriter &x = w.xml();
        x.startElement(QStringLiteral("AgentePolitico"));
        x.textElement(QStringLiteral("cpfAgenPolitico"), codeForm(cpf, 11));
        x.textElement(QStringLiteral("numeroRgAgenPolitico"), codeForm(recordText(row, "RG"), 11));
        x.textElement(QStringLiteral("orgaoExpedidor"), sagresText(recordText(row, "ORGAO")));
        x.textElement(QStringLiteral("nome"), sagresText(recordText(row, "NOME")));
        x.textElement(QStringLiteral("email"), sagresText(recordText(row, "EMAIL")));
        x.textElement(QStringLiteral("tipoAgenPolitico"), tipo);
        x.endElement();
    });
    // An empty register is an error only in January; later months without new agents write nothing
    // and log nothing.
    if (rows.isEmpty() && january) {
        // Nothing to send stays "3" even though January reports the empty register.
        w.error(seq, tipoErro, QString(), QStringLiteral("NENHUM AGENTE POLITICO CADASTRADO OU DATA NÃO INFORMADA!"),
                solucao);
        w.setStatus(QStringLiteral("3"));
    }
    w.finish();
    return w.wroteAnything();
}

bool Ordenador(RunContext &run)
{
    ElementWriter w(run, {QStringLiteral("Ordenador"), CadastrosAuxiliares, QStringLiteral("12. ORDENADOR")});
    const RunState &s = run.state();
    const QString mm = monthNumber(s);
    // Two aliases of the same entity condition: the first three unit sources join DESDIS as D,
    // while the fourth reads TABEMPRESA as E with no DESDIS join.
    const QString withD = s.filtroEmpresa(QStringLiteral("D.EMPRESA"));
    const QString withE = s.filtroEmpresa(QStringLiteral("E.EMPRESA"));

    // The units are those of the budget-unit sources: ordinary budget cards,
    // commitments, payables open on 1 January and the entities' own units.
    const QString sql =
        QStringLiteral("SELECT DISTINCT O.UNIDADE AS UNIDADE, A.CPF,\n") + termColumns(QStringLiteral("O"), mm)
        + QStringLiteral("FROM TCEPI_ORDENADOR O\n"
                         "INNER JOIN TCEPI_AGENTEPOLITICO A ON O.CODIGO_AG = A.CODIGO\n"
                         "INNER JOIN TABUNIDADE T ON T.CODLO = O.UNIDADE\n"
                         "WHERE ")
        + termWhere(QStringLiteral("O"), mm)
        + QStringLiteral("\nAND O.UNIDADE IN\n"
                         "  (\n"
                         "    SELECT DISTINCT T.CODLO\n"
                         "    FROM TABUNIDADE T\n"
                         "      INNER JOIN DESDIS D ON D.CODLO = T.CODLO\n"
                         "      INNER JOIN TABEMPRESA E ON E.EMPRESA = D.EMPRESA\n"
                         "    WHERE D.EXTRA = 'N' AND ((NOT T.CODLO IS NULL) AND (T.CODLO<>'')) ")
        + withD
        + QStringLiteral("\n    UNION\n"
                         "    SELECT DISTINCT P.CODLO_ANT\n"
                         "    FROM DESPES P\n"
                         "      INNER JOIN TABUNIDADE T ON T.CODLO = P.CODLO_ANT\n"
                         "      LEFT JOIN DESDIS D ON D.FICHA = P.FICHA\n"
                         "      LEFT JOIN TABEMPRESA E ON E.EMPRESA = D.EMPRESA\n"
                         "    WHERE ((NOT P.CODLO_ANT IS NULL) AND (P.CODLO_ANT<>'')) ")
        + withD
        + QStringLiteral("\n    UNION\n"
                         "    SELECT DISTINCT P.CODLO_ANT\n"
                         "    FROM CALCULA_APAGAR('01.01.'||(SELECT CADCLI.MEXER FROM CADCLI)) C\n"
                         "      INNER JOIN DESDIS D ON D.FICHA = C.FICHA\n"
                         "      INNER JOIN DESPES P ON P.PKEMP = C.PKEMP\n"
                         "      LEFT JOIN TABUNIDADE T ON T.CODLO = P.CODLO_ANT\n"
                         "      LEFT JOIN TABEMPRESA E ON E.EMPRESA = D.EMPRESA\n"
                         "    WHERE (D.BALCO LIKE '3211%') AND (C.VADEM > 0) AND ((NOT P.CODLO_ANT IS NULL) AND "
                         "(P.CODLO_ANT<>'')) ")
        + withD
        + QStringLiteral("\n    UNION\n"
                         "    SELECT DISTINCT T.CODLO\n"
                         "    FROM TABEMPRESA E\n"
                         "      LEFT JOIN TABUNIDADE T ON T.CODLO = E.CODLO_TCE\n"
                         "      LEFT JOIN TCEPI_GESTOR G ON G.UNIDADE = T.CODLO\n"
                         "      LEFT JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO = G.CODIGO_AG\n"
                         "    WHERE ((NOT E.CODLO_TCE IS NULL) AND (E.CODLO_TCE <> '')) ")
        + withE + QStringLiteral("\n  )");

    // DISTINCT in the statement collapses repeated unit, CPF and date rows, so a term reached
    // through several unit sources is written once.
    w.run(sql, [&](const QSqlRecord &row) {
        SagresXmlWriter &x = w.xml();
        x.startElement(QStringLiteral("Ordenador"));
        x.textElement(QStringLiteral("cpfAgenPolitico"), codeForm(recordText(row, "CPF"), 11));
        x.textElement(QStringLiteral("codigoUnidOrcamentaria"), codeForm(recordText(row, "UNIDADE"), 6));
        // The date is whichever end termColumns chose; TIPO tells the reader which one it is.
        x.textElement(QStringLiteral("dataInicOuFimVigencia"), dateForm(row.value(QStringLiteral("DATA"))));
        x.textElement(QStringLiteral("tipoDataVigencia"), recordText(row, "TIPO"));
        x.endElement();
    });
    w.finish();
    return w.wroteAnything();
}

bool Gestor(RunContext &run)
{
    ElementWriter w(run, {QStringLiteral("Gestor"), CadastrosAuxiliares, QStringLiteral("13. GESTOR")});
    // Unlike Ordenador, this statement applies no entity condition, so managers linked to any unit
    // are read.
    const QString mm = monthNumber(run.state());
    // No unit in the element: a person managing two units from the same day is sent once.
    const QString sql = QStringLiteral("SELECT DISTINCT A.CPF,\n") + termColumns(QStringLiteral("G"), mm)
                        + QStringLiteral("FROM TCEPI_GESTOR G\n"
                                         "INNER JOIN TCEPI_AGENTEPOLITICO A ON G.CODIGO_AG = A.CODIGO\n"
                                         "WHERE ")
                        + termWhere(QStringLiteral("G"), mm);

    w.run(sql, [&](const QSqlRecord &row) {
        SagresXmlWriter &x = w.xml();
        x.startElement(QStringLiteral("Gestor"));
        // Only the CPF, date and type identify the element; DISTINCT drops rows that repeat all
        // three.
        x.textElement(QStringLiteral("cpfGestor"), codeForm(recordText(row, "CPF"), 11));
        x.textElement(QStringLiteral("dataInicOuFimVigencia"), dateForm(row.value(QStringLiteral("DATA"))));
        x.textElement(QStringLiteral("tipoDataVigencia"), recordText(row, "TIPO"));
        x.endElement();
    });
    // finish runs even when no row was read, and the return value tells the caller whether
    // anything reached the file.
    w.finish();
    return w.wroteAnything();
}
