/*
 * Writes the carried-over payables, only in January, and each month the withholdings made on them.
 * carriedOverPayables builds a three-branch UNION, and carriedOverSelection fixes its order. For
 * each row, RestosInscritos finds the unit's ordainer, either from one query read up front
 * (LookupPlan::Set) or from a prepared per-row query. It then builds a PreparedRow, logs problems
 * and writes the element through writeElement. RetencaoRestos sums the month's withholdings per
 * commitment and, in the same two ways, looks up each one's payment document and revenue code.
 */
#include "export/registers/CarriedOverWriters.h"

#include <QSqlRecord>

#include "data/HostDatabase.h"
#include "court/CourtTables.h"
#include "export/ElementWriter.h"
#include "export/RunContext.h"
#include "court/FieldConversions.h"
#include "export/SagresXml.h"
#include "court/ValueForms.h"

using namespace CommitmentRules;

namespace {

// File name shared by sections 17 and 18.
const QString File = QStringLiteral("EmpenhoseRP");
const QString Tipo = QStringLiteral("RESTOS INSCRITOS");
// Logged from two places in RestosInscritos, for known and for unknown units.
const QString FunctionError = QStringLiteral("EMPENHO - FUNCAO, SUB, PROG,PROJATIV IVALIDO");
const QString FunctionFix = QStringLiteral("INFORME NO MODULO CONTAS MENU DESPESA > 7 > 9 (CLIQUE EM MANUTENCAO TIPO)");

// The ordainer of a unit: the first one registered for it.
const QString OrdainerPerRow = QStringLiteral(
    "SELECT FIRST 1 X.CPF AS \"AG_CPF\"        FROM TCEPI_AGENTEPOLITICO X         INNER JOIN TCEPI_ORDENADOR Z ON "
    "X.CODIGO = Z.CODIGO_AG         WHERE Z.UNIDADE = ? ORDER BY Z.RDB$DB_KEY");
// Ordered by unit, then by storage order, so each unit's rows come in the same order from which
// OrdainerPerRow's FIRST 1 picks.
const QString OrdainersByUnit = QStringLiteral(
    "SELECT Z.UNIDADE, X.CPF AS \"AG_CPF\" FROM TCEPI_AGENTEPOLITICO X INNER JOIN TCEPI_ORDENADOR Z ON X.CODIGO = "
    "Z.CODIGO_AG ORDER BY Z.UNIDADE, Z.RDB$DB_KEY");

// The classifications of personnel type the kind 3 payables are made of. The
// codes are compared as text, and a missing code as an empty one, so that a
// malformed classification is simply not of this type.
QString personnelType()
{
    // Fixed positions in the dotted classification. For "3.1.90.11.44": group (3) "1", modalidade
    // (5-6) "90", elemento (8-9) "11", sub (11-12) "44". That code is of personnel type because
    // the modalidade is not '71', the group is '1', and elemento '11' has sub '44' in the list.
    const QString modalidade = QStringLiteral("COALESCE(SUBSTRING(A.CATEC_ANT FROM 5 FOR 2), '')");
    const QString grupo = QStringLiteral("COALESCE(SUBSTRING(A.CATEC_ANT FROM 3 FOR 1), '')");
    const QString elemento = QStringLiteral("COALESCE(SUBSTRING(A.CATEC_ANT FROM 8 FOR 2), '')");
    const QString sub = QStringLiteral("COALESCE(SUBSTRING(A.CATEC_ANT FROM 11 FOR 2), '')");
    // The test passes when the modalidade is not '71', the group is '1', and the elemento is '03'
    // or '11' with a listed sub. It also passes when the elemento is '21', '22' or '71', whatever
    // the group.
    return QStringLiteral("((") + modalidade + QStringLiteral(" <> '71' AND ") + grupo + QStringLiteral(" = '1' AND (")
           + elemento + QStringLiteral(" = '03' OR (") + elemento + QStringLiteral(" = '11' AND ") + sub
           + QStringLiteral(" IN ('02','42','44','45','46')))) OR ") + elemento
           + QStringLiteral(" IN ('21','22','71'))");
}

} // namespace

QString carriedOverPayables(const RunState &s)
{
    // The entity filter is appended to the end of each branch, after the merged-entity test.
    const QString entity = s.filtroEmpresa(QStringLiteral("B.EMPRESA"));
    // The exercise is read from CADCLI inside the SQL, not from the run state.
    const QString exercise = QStringLiteral("(SELECT CADCLI.MEXER FROM CADCLI)");
    const QString columns = QStringLiteral(
        "  SUBSTRING(A.CODLO_ANT FROM 2 FOR 5) AS CODLO,\n"
        "  SUBSTRING(A.CFPRO_ANT FROM 1 FOR 2) AS FUNCAO,\n"
        "  SUBSTRING(A.CFPRO_ANT FROM 4 FOR 3) AS SUBFUNCAO,\n"
        "  SUBSTRING(A.CFPRO_ANT FROM 8 FOR 4) AS PROGRAMA,\n"
        "  SUBSTRING(A.CFPRO_ANT FROM 13 FOR 4) AS PROJATIV,\n"
        "  SUBSTRING(A.CATEC_ANT FROM 1 FOR 1) AS CATEGORIA,\n"
        "  SUBSTRING(A.CATEC_ANT FROM 3 FOR 1) AS GRUPO,\n"
        "  SUBSTRING(A.CATEC_ANT FROM 5 FOR 2) AS MODALIDADE,\n"
        "  SUBSTRING(A.CATEC_ANT FROM 8 FOR 2) AS ELEMENTO,\n"
        "  SUBSTRING(A.CATEC_ANT FROM 11 FOR 2) AS DESDOBRO,\n"
        "  T.COD_TCE AS DESDOBRO_TCE,\n"
        "  A.LICIT, A.proclic as NUMLIC, A.NEMPG, A.TPEM, A.DATAE,\n"
        "  C.INSMF, C.AUDESP_NUMERO, C.AUDESP_TIPO, C.CODIF,\n"
        "  A.VINGRUPO, A.FRG AS \"FONGRUPO\", A.PRODU,\n");
    const QString from = QStringLiteral("FROM DESPES A\n"
                                        "INNER JOIN DESDIS B ON B.FICHA = A.FICHA\n"
                                        "INNER JOIN DESFOR C ON C.CODIF = A.CODIF\n"
                                        "INNER JOIN TABEMPRESA D ON D.EMPRESA = B.EMPRESA\n"
                                        "LEFT JOIN TABCATEC T ON T.CATEC = A.CATEC_ANT\n"
                                        "WHERE B.BALCO LIKE '3211%'\n");
    // The open amount is the committed value minus what was liquidated in earlier years. For
    // example, 1000.00 with 600.00 liquidated last year leaves 400.00. With no earlier liquidation
    // the COALESCE gives 0, so the open amount is the full 1000.00.
    const QString open = QStringLiteral("CAST(A.VADEM AS NUMERIC(14,2)) - COALESCE((SELECT CAST(SUM(Z.VADEM) AS "
                                        "NUMERIC(14,2)) FROM VIEWLIQ Z WHERE Z.PKEMP = A.PKEMP AND EXTRACT(YEAR FROM "
                                        "Z.DATAE) < ")
                         + exercise + QStringLiteral("),0)");
    // Drops payables that were fully liquidated before the exercise.
    const QString stillOpen = QStringLiteral("  AND ") + open + QStringLiteral(" <> 0\n");
    const QString before = QStringLiteral("  AND EXTRACT(YEAR FROM A.DATAE) < ") + exercise + QStringLiteral("\n");
    // Entities marked as merged ('S') are left out; a null flag counts as 'N'.
    const QString notMerged = QStringLiteral("  AND COALESCE(D.INCORPORADO, 'N') <> 'S'");
    const QString personnel = personnelType();
    // The column order here is what carriedOverSelection's ORDER BY counts on: unit 1, entity 2,
    // NEMPG 17, DATAE 19, tipoRP 27, VADEM 28. Adding a column before tipoRP shifts those
    // positions.
    auto branch = [&](const QString &tipoRP, const QString &amount, const QString &conditions) {
        return QStringLiteral("SELECT DISTINCT A.CODLO_ANT, B.EMPRESA, A.CODLO_ANT AS UNIDADE,\n") + columns
               + QStringLiteral("  '") + tipoRP + QStringLiteral("' as tipoRP,\n  ") + amount
               + QStringLiteral(" AS VADEM\n") + from + conditions + notMerged + QLatin1Char(' ') + entity;
    };

    // Unprocessed payables of 2013 onwards are of kind 3 when of personnel
    // type and of kind 2 otherwise: the two branches are each other's
    // complement, so that every open payable is sent once.
    return branch(QStringLiteral("3"), open,
                  QStringLiteral("  AND B.RPROC = 'N'\n  AND EXTRACT(YEAR FROM A.DATAE) >= 2013\n") + before
                      + QStringLiteral("  AND ") + personnel + QLatin1Char('\n') + stillOpen)
           + QStringLiteral("\nUNION ")
           + branch(QStringLiteral("1"), QStringLiteral("A.VADEM"), QStringLiteral("  AND B.RPROC = 'S'\n") + before)
           + QStringLiteral("\nUNION ")
           + branch(QStringLiteral("2"), open,
                    QStringLiteral("  AND B.RPROC = 'N'\n") + before
                        + QStringLiteral("  AND (EXTRACT(YEAR FROM A.DATAE) < 2013 OR NOT ") + personnel
                        + QStringLiteral(")\n") + stillOpen);
}

// The numbers are column positions in the branch layout; a change to the column list must be
// carried over here.
QString carriedOverSelection(const RunState &s)
{
    // Unit, number, entity, date and kind: the same order every time.
    return carriedOverPayables(s) + QStringLiteral("\nORDER BY 1, 17, 2, 19, 27");
}

// Writes one carried-over element per selected payable in January; other months close the section
// empty with status "3".
bool RestosInscritos(RunContext &run, LookupPlan plan)
{
    ElementWriter w(run, {QStringLiteral("RestosApagar"), File, QStringLiteral("17. RESTOS INSCRITOS ")});
    const RunState &s = run.state();
    // Only the January file carries the payables as they opened the year.
    if (s.month != 1) {
        w.setStatus(QStringLiteral("3"));
        w.finish();
        return w.wroteAnything();
    }
    const QList<QSqlRecord> rows = w.select(carriedOverSelection(s));
    // The court tables are fetched only when there are rows to prepare.
    const CourtTables *tables = rows.isEmpty() ? nullptr : &run.courtTables();
    QHash<QString, QVariant> ordainers;
    std::unique_ptr<PerRowLookup> ordainerOf;
    // Lookups are prepared only when there are rows. Set runs a single query for all units;
    // otherwise each row runs the prepared query with its own unit.
    if (!rows.isEmpty()) {
        if (plan == LookupPlan::Set)
            ordainers = firstByKey(w.select(OrdainersByUnit));
        else
            ordainerOf = std::make_unique<PerRowLookup>(run.dm().connection(), OrdainerPerRow);
    }
    w.forEachRow(rows, [&](const QSqlRecord &row) {
        const PreparedRow r(row, Kind::CarriedOver, s.exercicio, s.commitmentNumberForm, *tables);
        const QString unidade = r.text("UNIDADE");
        bool registered = false;
        QVariant agCpf;
        if (ordainerOf) {
            // registered is false when the unit has no ordainer, and the CPF is then left empty.
            agCpf = ordainerOf->first(unidade, &registered);
        } else {
            // The map is searched with the comparable form of the unit.
            const auto it = ordainers.constFind(comparable(unidade));
            registered = it != ordainers.constEnd();
            if (registered)
                agCpf = it.value();
        }
        const QString cpf = registered ? codeForm(cleanText(agCpf.toString()), 11) : QString();

        Element e = r.element;
        // A unit code starting with "99" is treated as invalid. Only that error is logged, and no
        // creditor is set on the element. The creditor, ordainer and function checks are skipped.
        const bool unknownUnit = unidade.left(2) == QLatin1String("99");
        if (unknownUnit) {
            w.error(17, Tipo, r.nempg + u'/' + r.empresa,
                    QStringLiteral("EMPENHO/ENTIDADE - UNIDADE ORÇAMENTÁRIA INVÁLIDA"),
                    QStringLiteral("INFORME NO MODULO CONTAS MENU DESPESA > \"EMPENHOS\", ALTERE E CORRIJA A UNIDADE "
                                   "ORÇAMENTÁRIA"));
        } else {
            e.credor = r.creditor;
            if (!r.creditorExempt && r.taxpayerMissing)
                w.error(17, Tipo, r.text("CODIF"), QStringLiteral("CPF/CNPJ CREDOR INVALIDO"),
                        QStringLiteral("INFORME NO MODULO CONTAS MENU CADASTROS AUXILIARES, 3-FORNECEDORES"));
            // This problem is logged under section 18, with the CODLO substring as identifier, not
            // the full unit.
            if (cleanText(cpf).isEmpty())
                w.error(18, Tipo, r.text("CODLO"), QStringLiteral("UNIDADE ORÇ. SEM ORDENADOR DE DESPESA"),
                        QStringLiteral("INFORME NESSE MÓDULO NO MENU \"CADASTROS AUXILIARES\"> \"CADASTRO DE "
                                       "ORDENADORES DE DESPESA"));
            // A function or subfunction that is not a number is as unusable as a missing one.
            if (!r.functionsOk || r.text("PROGRAMA").trimmed().isEmpty() || r.text("PROJATIV").trimmed().isEmpty())
                w.error(17, Tipo, r.nempg, FunctionError, FunctionFix);
        }
        // Code problems are logged for every row, whatever the unit.
        r.logCodes(w, 17, Tipo, QStringLiteral("]"), QStringLiteral(" NÃO É VÁLIDO"));
        // Values the court's layout cannot carry, sent in a valid form.
        if (unknownUnit && !r.functionsOk)
            w.error(17, Tipo, r.nempg, FunctionError, FunctionFix);
        if (!r.processFits)
            w.error(17, Tipo, r.nempg, QStringLiteral("NÚMERO DO PROCESSO LICITATÓRIO INVÁLIDO - [") + r.numlic + u']',
                    QStringLiteral("INFORME NO MODULO CONTAS MENU \"DESPESA\", 1-EMPENHOS"));

        // Set even for an invalid unit, since the ordainer lookup runs for every row.
        e.cpfOrdenador = codeForm(cleanText(cpf), 11);
        e.tipoRestPagar = r.text("TIPORP");
        writeElement(w.xml(), e, Kind::CarriedOver);
    });
    w.finish();
    return w.wroteAnything();
}

// Writes, every month, the withholdings recorded in the month on commitments of the 3211
// carried-over balance. Each commitment gets one RetencaoRP element carrying the summed VAREC.
bool RetencaoRestos(RunContext &run, LookupPlan plan)
{
    ElementWriter w(run, {QStringLiteral("RetencaoRP"), File, QStringLiteral("18. RETENÇÃO RESTOS")});
    const RunState &s = run.state();
    const QString month = QStringLiteral("(A.DTLAN >= ") + s.dates.firstDayText + QStringLiteral(" AND A.DTLAN <= ")
                          + s.dates.lastDayText + QStringLiteral(")");
    // Grouping by unit, number, commitment key and date gives one row per commitment. Its VAREC is
    // the month's total; for example, 50.00 and 30.00 on one commitment give one row of 80.00.
    const QList<QSqlRecord> rows =
        w.select(QStringLiteral("SELECT DISTINCT B.CODLO_ANT AS UNIDADE, B.NEMPG, A.PKEMP, B.DATAE, SUM(A.VAREC) AS "
                                "VAREC\n"
                                "  FROM RECEIT A\n"
                                "  INNER JOIN DESPES B ON B.PKEMP = A.PKEMP\n"
                                "  LEFT JOIN DESDIS C ON C.FICHA = B.FICHA\n"
                                "  LEFT JOIN RECDIS D ON D.FICHA = A.FICHA\n"
                                "  WHERE ")
                 + month + s.filtroEmpresa(QStringLiteral("C.EMPRESA"))
                 + QStringLiteral("\n  AND (C.BALCO LIKE  '3211%')\n"
                                  "  GROUP BY B.CODLO_ANT, B.NEMPG, A.PKEMP, B.DATAE\n"
                                  "  ORDER BY 1, 2, 3, 4"));

    // The document is the payment distribution marked DESCONTO in the month;
    // the withholding type is that of the commitment's first withholding of
    // any month. "First" is the order the rows were stored in.
    const QString distribution = QStringLiteral("(R.DTLAN >= ") + s.dates.firstDayText + QStringLiteral(" AND R.DTLAN <= ")
                                 + s.dates.lastDayText + QStringLiteral(") AND R.CHEQN = 'DESCONTO'");
    QHash<QString, QVariant> documents, revenues;
    std::unique_ptr<PerRowLookup> documentOf, revenueOf;
    if (!rows.isEmpty()) {
        if (plan == LookupPlan::Set) {
            documents = firstByKey(w.select(QStringLiteral("SELECT R.PKEMP, R.ID FROM RATEIO_PAGAMENTO R WHERE ")
                                            + distribution + QStringLiteral(" ORDER BY R.PKEMP, R.RDB$DB_KEY")));
            // The preload is restricted to commitments with a receipt in the month, so it holds
            // only keys the rows can ask for. Those commitments' receipts from every month are
            // still read.
            revenues = firstByKey(w.select(
                QStringLiteral("SELECT A.PKEMP, D.CODRE FROM RECEIT A\n"
                               "  INNER JOIN (SELECT DISTINCT A.PKEMP FROM RECEIT A WHERE ")
                + month
                + QStringLiteral(") M ON M.PKEMP = A.PKEMP\n"
                                 "  LEFT JOIN RECDIS D ON D.FICHA = A.FICHA\n"
                                 "  ORDER BY A.PKEMP, A.RDB$DB_KEY")));
        } else {
            documentOf = std::make_unique<PerRowLookup>(
                run.dm().connection(), QStringLiteral("SELECT R.ID FROM RATEIO_PAGAMENTO R  WHERE R.PKEMP = ? AND ")
                                        + distribution + QStringLiteral(" ORDER BY R.RDB$DB_KEY"));
            revenueOf = std::make_unique<PerRowLookup>(
                run.dm().connection(), QStringLiteral("SELECT D.CODRE FROM RECEIT A LEFT JOIN RECDIS D ON D.FICHA = "
                                                   "A.FICHA WHERE A.PKEMP = ? ORDER BY A.RDB$DB_KEY"));
        }
    }

    w.forEachRow(rows, [&](const QSqlRecord &row) {
        const QVariant pkemp = row.value(QStringLiteral("PKEMP"));
        // A commitment with no document or revenue code gives an invalid QVariant, written as
        // empty text.
        const QString key = comparable(pkemp.toString());
        const QString document =
            (documentOf ? documentOf->first(pkemp) : documents.value(key)).toString();
        const QString codre = (revenueOf ? revenueOf->first(pkemp) : revenues.value(key)).toString();
        SagresXmlWriter &x = w.xml();
        x.startElement(QStringLiteral("RetencaoRP"));
        x.textElement(QStringLiteral("codigoUnidOrcamentaria"), codeForm(recordText(row, "UNIDADE"), 6));
        // The first four characters of the date form are taken as the year of issue.
        x.textElement(QStringLiteral("anoEmisRp"), dateForm(row.value(QStringLiteral("DATAE"))).left(4));
        x.textElement(QStringLiteral("numeroEmpenho"),
                      codeForm(commitmentNumberText(recordText(row, "NEMPG"), s.commitmentNumberForm), 7));
        x.textElement(QStringLiteral("naDocumento"), codeForm(document, 6));
        x.textElement(QStringLiteral("tipoRetencao"), withholdingType(codre));
        // Money problems are logged under section 18, with the commitment number as identifier.
        x.textElement(QStringLiteral("valorRetencao"),
                      w.money(row.value(QStringLiteral("VAREC")), 18, Tipo, recordText(row, "NEMPG"),
                              QStringLiteral("CORRIJA O VALOR DA RETENÇÃO DO EMPENHO")));
        x.endElement();
    });
    w.finish();
    return w.wroteAnything();
}
