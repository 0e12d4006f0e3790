/*
 * Writes the month's Empenho and Retencao elements into the EmpenhoseRP file, logging each problem
 * under sequence 15. Empenhos selects the commitments dated within the run's month and builds each
 * one through PreparedRow. It logs the creditor, ordainer, court-code and layout errors, then adds
 * the ordainer and creditor and writes the element. Retencao sums the withheld revenues per unit,
 * commitment, payment-order sequence and revenue code, and writes one Retencao for each group.
 * Each writer opens its own ElementWriter, feeds it rows, then calls finish and reports whether
 * anything was written.
 */
#include "export/registers/CommitmentWriters.h"

#include <QSqlRecord>

#include "court/CourtTables.h"
#include "export/ElementWriter.h"
#include "export/RunContext.h"
#include "court/FieldConversions.h"
#include "export/SagresXml.h"
#include "court/ValueForms.h"
#include "export/registers/CommitmentRules.h"

using namespace CommitmentRules;

namespace {

// Shared by both writers: the file both write into, and the sequence and type their log lines
// carry.
const QString File = QStringLiteral("EmpenhoseRP");
const int Seq = 15;
const QString Tipo = QStringLiteral("EMPENHOS");
const QString CommitmentFix = QStringLiteral("INFORME NO MODULO CONTAS MENU \"DESPESA\", 1-EMPENHOS");

QString commitmentsOfTheMonth(const RunState &s)
{
    // A reinforcement (REFORCO = 'S') reports the NEMPG of the commitment named by its PKEMPA.
    // Only positive amounts and budget lines with EXTRA = 'N' are selected.
    return QStringLiteral(
               "SELECT DISTINCT\n"
               "  B.EMPRESA, B.CODLO AS UNIDADE, B.FUNCAO, B.SUBFUNCAO, B.PROGRAMA, B.PROJATIV,\n"
               "  A.CATEGORIA, A.GRUPO, A.MODALIDADE, A.ELEMENTO, A.DESDOBRO,\n"
               "  T.COD_TCE AS \"DESDOBRO_TCE\",\n"
               "  A.LICIT, A.PROCLIC as NUMLIC,\n"
               "  CASE\n"
               "    WHEN A.REFORCO = 'S' THEN (SELECT X.NEMPG FROM DESPES X WHERE X.PKEMP = A.PKEMPA)\n"
               "    ELSE A.NEMPG\n"
               "  END AS \"NEMPG\",\n"
               "  A.TPEM, A.DATAE, A.VADEM, C.INSMF, C.AUDESP_NUMERO, C.AUDESP_TIPO, C.CODIF, A.PRODU,\n"
               "  O.NUMERO, O.ANO, A.VINGRUPO, B.FONGRUPO,\n"
               // The first ordainer of the unit in the order the register was kept.
               "  (SELECT FIRST 1 X.CPF FROM TCEPI_AGENTEPOLITICO X INNER JOIN TCEPI_ORDENADOR Z ON X.CODIGO = "
               "Z.CODIGO_AG WHERE Z.UNIDADE = B.CODLO ORDER BY Z.RDB$DB_KEY) AS \"AG_CPF\"\n"
               "FROM DESPES A\n"
               "  INNER JOIN DESDIS B ON B.FICHA = A.FICHA\n"
               "  INNER JOIN DESFOR C ON C.CODIF = A.CODIF\n"
               "  INNER JOIN VINCODIGO V ON V.VINGRUPO = A.VINGRUPO AND V.VINCODIGO = A.VINCODIGO\n"
               "  LEFT JOIN CADOBRA O ON O.SEQUENCIAL = A.CODOBRA\n"
               "  LEFT JOIN TABCATEC T ON T.CATEC = A.CATEC\n"
               "WHERE (A.VADEM > 0) AND (B.EXTRA = 'N')\n"
               "  AND (A.DATAE >= ")
           + s.dates.firstDayText + QStringLiteral(" AND A.DATAE <= ") + s.dates.lastDayText + QStringLiteral(") ")
           + s.filtroEmpresa(QStringLiteral("B.EMPRESA"))
           // A reinforcement shares its number with the commitment it reinforces:
           // the date and the amount keep the order of the two the same every time.
           + QStringLiteral("ORDER BY B.CODLO, A.NEMPG, A.DATAE, A.VADEM");
}

} // namespace

bool Empenhos(RunContext &run)
{
    ElementWriter w(run, {QStringLiteral("Empenho"), File, QStringLiteral("15. EMPENHOS ")});
    const RunState &s = run.state();
    const QList<QSqlRecord> rows = w.select(commitmentsOfTheMonth(s));
    // The court tables are loaded only when a row exists; the dereference in the lambda relies on
    // forEachRow calling it only for the rows it is given.
    const CourtTables *tables = rows.isEmpty() ? nullptr : &run.courtTables();

    w.forEachRow(rows, [&](const QSqlRecord &row) {
        // r keeps a reference to row, which lives only for this call.
        const PreparedRow r(row, Kind::Commitment, s.exercicio, s.commitmentNumberForm, *tables);
        // Personnel and allowances skip the taxpayer check; this error is keyed by the supplier
        // code, not by the commitment.
        if (!r.creditorExempt && r.taxpayerMissing)
            w.error(Seq, Tipo, r.text("CODIF"), QStringLiteral("CPF/CNPJ DO CREDOR INVALIDO"),
                    QStringLiteral("INFORME NO MODULO CONTAS MENU CADASTROS AUXILIARES, 3-FORNECEDORES"));
        const QString agCpf = r.text("AG_CPF");
        // The ordainer is checked after cleanText, so a CPF holding only removable characters
        // counts as missing; this error is keyed by the unit.
        if (cleanText(agCpf).isEmpty())
            w.error(Seq, Tipo, r.text("UNIDADE"), QStringLiteral("UNIDADE ORÇ. SEM ORDENADOR DE DESPESA"),
                    QStringLiteral("INFORME NESSE MÓDULO NO MENU \"CADASTROS AUXILIARES\"> \"CADASTRO DE "
                                   "ORDENADORES DE DESPESA\""));
        // A common tail for the court-code and layout messages of this row.
        const QString inEntity = QStringLiteral(" NA ENTIDADE  ") + r.empresa;
        r.logCodes(w, Seq, Tipo, QStringLiteral(" ]"), inEntity + QStringLiteral(" NÃO É VÁLIDO"));
        // Values the court's layout cannot carry: sent in a valid form, logged
        // after the checks above so that theirs stay the first word on the row.
        if (!r.functionsOk)
            w.error(Seq, Tipo, r.nempg,
                    QStringLiteral("FUNÇÃO OU SUBFUNÇÃO INVÁLIDA NA FICHA DA DESPESA - [") + r.text("FUNCAO") + u'.'
                        + r.text("SUBFUNCAO") + u']' + inEntity,
                    QStringLiteral("INFORME NO MODULO CONTAS A FUNÇÃO E A SUBFUNÇÃO DA FICHA DA DESPESA"));
        if (!r.processFits)
            w.error(Seq, Tipo, r.nempg,
                    QStringLiteral("NÚMERO DO PROCESSO LICITATÓRIO INVÁLIDO - [") + r.numlic + u']' + inEntity,
                    CommitmentFix);

        // The shared values are copied so that r stays const. The writer adds the ordainer's
        // cleaned CPF in 11 places and the creditor chosen in PreparedRow.
        Element e = r.element;
        e.cpfOrdenador = codeForm(cleanText(agCpf), 11);
        e.credor = r.creditor;
        writeElement(w.xml(), e, Kind::Commitment);
    });
    w.finish();
    return w.wroteAnything();
}

bool Retencao(RunContext &run)
{
    ElementWriter w(run, {QStringLiteral("Retencao"), File, QStringLiteral("16. RETENCAO DE EMPENHOS  ")});
    const RunState &s = run.state();
    // GROUP BY sums VAREC per unit, commitment, payment sequence and revenue code; the same ORDER
    // BY keeps the output stable.
    const QString sql =
        QStringLiteral("SELECT DISTINCT C.CODLO AS UNIDADE, B.NEMPG, P.ORDPGSEQ, D.CODRE, SUM(A.VAREC) AS VAREC\n"
                       "FROM RECEIT A\n"
                       "  INNER JOIN DESPES B ON B.PKEMP = A.PKEMP\n"
                       "  INNER JOIN DESFOR E ON E.CODIF = B.CODIF\n"
                       "  INNER JOIN DESDIS C ON C.FICHA = B.FICHA\n"
                       "  INNER JOIN RECDIS D ON D.FICHA = A.FICHA\n"
                       "  INNER JOIN SUBORD O ON O.PKEMP = A.PKEMP AND O.NUMSUB = A.NUMSUB\n"
                       "  INNER JOIN ORDPAG P ON P.ORDPG = O.ORDPG\n"
                       "WHERE (A.DTLAN >= ")
        + s.dates.firstDayText + QStringLiteral(" AND A.DTLAN <= ") + s.dates.lastDayText + QStringLiteral(") ")
        + s.filtroEmpresa(QStringLiteral("C.EMPRESA"))
        + QStringLiteral(" AND C.EXTRA = 'N' GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4");
    w.run(sql, [&](const QSqlRecord &row) {
        const QString ordpgseq = recordText(row, "ORDPGSEQ");
        SagresXmlWriter &x = w.xml();
        x.startElement(QStringLiteral("Retencao"));
        x.textElement(QStringLiteral("codigoUnidOrcamentaria"), codeForm(recordText(row, "UNIDADE"), 6));
        x.textElement(QStringLiteral("numeroEmpenho"),
                      codeForm(commitmentNumberText(recordText(row, "NEMPG"), s.commitmentNumberForm), 7));
        // A payment order without a sequence is sent as document 1.
        x.textElement(QStringLiteral("numeroDocuPagamento"),
                      codeForm(ordpgseq.isEmpty() ? QStringLiteral("1") : ordpgseq, 6));
        x.textElement(QStringLiteral("tipoRetencao"), withholdingType(recordText(row, "CODRE")));
        // The amount's text comes from w.money, which also receives the sequence, type, commitment
        // number and fix to use when it logs.
        x.textElement(QStringLiteral("valorRetencao"),
                      w.money(row.value(QStringLiteral("VAREC")), Seq, Tipo, recordText(row, "NEMPG"),
                              QStringLiteral("CORRIJA O VALOR DA RETENÇÃO DO EMPENHO")));
        x.endElement();
    });
    w.finish();
    return w.wroteAnything();
}
