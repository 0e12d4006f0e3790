#include "export/registers/SupplierWriters.h"

#include <QSet>
#include <QSqlRecord>

#include "data/InsertBlock.h"
#include "data/RowSet.h"
#include "data/Sql.h"
#include "data/HostDatabase.h"
#include "export/ElementWriter.h"
#include "export/RunContext.h"
#include "export/registers/CarriedOverWriters.h"
#include "court/FieldConversions.h"
#include "export/SagresXml.h"
#include "court/ValueForms.h"

namespace {

const int Seq = 10;
const QString Tipo = QStringLiteral("FORNECEDORES");
const QString RegistrationFix = QStringLiteral("INFORME NO MODULO CONTAS MENU CADASTROS AUXILIARES, 3-FORNECEDORES");
const QString PayrollId = QStringLiteral("FOLHA (INTERNO)");
const QString PayrollFix = QStringLiteral("*INFORME NO MODULO CONTAS MENU PARAMETROS 5-SISTEMA >> "
                                          "2-INFORMAÇÕES DA ENTIDADE");

bool blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

// Firebird compares texts as if padded with spaces; so do the lookups here.
QString comparable(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

QSet<QString> valuesOf(const QList<QSqlRecord> &rows)
{
    QSet<QString> set;
    for (const QSqlRecord &r : rows)
        set.insert(comparable(r.value(0).toString()));
    return set;
}

// Every entity of the municipality must itself be registered as a creditor,
// with the same taxpayer number text.
void checkEntitiesAsCreditors(RunContext &run, ElementWriter &w)
{
    const QList<QSqlRecord> entities = run.select(QStringLiteral(
        "SELECT E.CGC, E.NOME FROM TABEMPRESA E WHERE E.TIPO IN (1,2) UNION SELECT E.CGC, E.NOME FROM TABEMPRESA E "
        "WHERE (NOT E.CGC IN(SELECT J.CGC FROM TABEMPRESA J WHERE J.TIPO IN (1,2)))"));
    if (entities.isEmpty())
        return;
    // One look-up for all entities; a missing CGC is compared as the empty text.
    const QSet<QString> registered =
        valuesOf(run.select(QStringLiteral("SELECT DISTINCT A.INSMF FROM DESFOR A INNER JOIN "
                                           "TABEMPRESA E ON A.INSMF = COALESCE(E.CGC, '')")));
    for (const QSqlRecord &e : entities) {
        const QString cgc = recordText(e, QStringLiteral("CGC"));
        if (!registered.contains(comparable(cgc)))
            w.error(Seq, Tipo, cgc,
                    QStringLiteral("FORNECEDOR NÃO CADASTRADO [") + recordText(e, QStringLiteral("NOME")) + QLatin1Char(']'),
                    QStringLiteral("FAÇA O CADASTRO NO MODULO CONTAS MENU CADASTROS "
                                   "AUXILIARES, 3-FORNECEDORES"));
    }
}

void checkDuplicates(RunContext &run, ElementWriter &w)
{
    const QList<QSqlRecord> rows =
        run.select(QStringLiteral("SELECT     A.INSMF, COUNT(*) FROM DESFOR A WHERE NOT A.INSMF IS NULL "
                                  "GROUP BY A.INSMF HAVING COUNT(*) > 1 ORDER BY 2"));
    for (const QSqlRecord &r : rows)
        w.error(Seq, Tipo, r.value(0).toString(), QStringLiteral("FORNECEDOR EM DUPLICIDADE"),
                QStringLiteral("INFORME NESSE MESMO MÓDULO EM UTILITÁRIOS > ACERTA "
                               "CADASTRO DUPLICADOS"));
}

// The values a creditor row is recorded with.
struct SupplierValues {
    QString cpfCnpj;
    QString tipo;
    QString endereco, numero, bairro, cep, fone;
};

// Registration checks of one creditor row, and the forms of its values.
SupplierValues checkedValues(const QSqlRecord &row, ElementWriter &w)
{
    const QString insmf = recordText(row, QStringLiteral("INSMF"));
    const QString nome = recordText(row, QStringLiteral("NOME"));
    const QString codif = recordText(row, QStringLiteral("CODIF"));
    const bool payroll = codif == QLatin1String("0");
    auto invalid = [&](const QString &erro) { w.error(Seq, Tipo, codif, erro, RegistrationFix); };

    if (blank(insmf))
        invalid(QStringLiteral("CPF/CNPJ DO FORNECEDOR INVALIDO"));
    else if (blank(nome))
        invalid(QStringLiteral("NOME DO FORNECEDOR INVALIDO"));
    else if (insmf.size() < 14)
        invalid(QStringLiteral("CPF/CNPJ DO FORNECEDOR INVALIDO"));
    if (blank(recordText(row, QStringLiteral("CEPCI")))) {
        if (payroll)
            w.error(Seq, Tipo, PayrollId, QStringLiteral("CIDADE DO FORNECEDOR INVALIDO"), PayrollFix);
        else
            invalid(QStringLiteral("CIDADE DO FORNECEDOR INVALIDO"));
    }
    if (blank(recordText(row, QStringLiteral("UF")))) {
        if (payroll)
            w.error(Seq, Tipo, PayrollId, QStringLiteral("UF DO FORNECEDOR INVALIDO"), PayrollFix);
        else
            invalid(QStringLiteral("UF DO FORNECEDOR INVALIDO"));
    }

    SupplierValues v;
    // A CPF with its punctuation has 14 characters; anything else is taken as a
    // company.
    v.tipo = insmf.size() == 14 ? QStringLiteral("1") : QStringLiteral("2");
    if (!payroll) {
        const bool digitsOk = v.tipo == QLatin1String("1") ? isValidCpf(insmf.trimmed())
                              : insmf.size() == 18         ? isValidCnpj(insmf.trimmed())
                                                           : true;
        if (!digitsOk)
            invalid(QStringLiteral("CPF/CNPJ DO FORNECEDOR INVALIDO"));
    }
    if (cleanText(insmf).isEmpty()) {
        v.cpfCnpj = codeForm(cleanText(codif), 14);
        v.tipo = QStringLiteral("3");
    } else if (v.tipo == QLatin1String("1")) {
        v.cpfCnpj = codeForm(insmf, 11);
    } else {
        v.cpfCnpj = codeForm(insmf, 14);
    }

    const QString ender = recordText(row, QStringLiteral("ENDER"));
    const QString numero = recordText(row, QStringLiteral("NUMERO"));
    const QString bairro = recordText(row, QStringLiteral("BAIRRO"));
    const QString cep = recordText(row, QStringLiteral("CEP"));
    const QString telef = recordText(row, QStringLiteral("TELEF"));
    const QString notInformed = QStringLiteral("NAO INFORMADO");
    v.endereco = blank(ender) ? notInformed : cleanText(ender);
    v.numero = blank(numero) ? QStringLiteral("0") : onlyDigits(numero);
    v.bairro = blank(bairro) ? notInformed : cleanText(bairro);
    v.cep = blank(cep) ? QStringLiteral("00000000") : onlyDigits(cep);
    v.fone = blank(telef) ? notInformed : cleanText(telef);

    if (!blank(nome) && nome.size() < 10)
        invalid(QStringLiteral("NOME DO FORNECEDOR INVALIDO, DEVE TER NO MINIMO 10 CARACTERES"));
    return v;
}

// The columns and values of one supplier's record.
QList<QPair<QString, QString>> recordValues(const QString &REF, const QSqlRecord &row, const SupplierValues &v)
{
    return {
        {QStringLiteral("REF"), REF},
        {QStringLiteral("CPFCNPJ"), v.cpfCnpj},
        {QStringLiteral("NOME"), cleanText(recordText(row, QStringLiteral("NOME")))},
        {QStringLiteral("ENDERECO"), v.endereco},
        {QStringLiteral("NUMERO"), v.numero},
        {QStringLiteral("BAIRRO"), v.bairro},
        {QStringLiteral("CEP"), v.cep},
        {QStringLiteral("FONE"), v.fone},
        {QStringLiteral("TIPO"), v.tipo},
        {QStringLiteral("UF"), cleanText(recordText(row, QStringLiteral("UF")))},
        {QStringLiteral("CIDADE"), cleanText(recordText(row, QStringLiteral("CEPCI")))},
    };
}

struct PendingSupplier {
    QString cpfCnpj;
    InsertBlock::Row values;
};

} // namespace

QString supplierSelection(RunContext &run)
{
    const RunState &s = run.state();
    const QString columns = QStringLiteral(
        "SELECT DISTINCT A.INSMF, A.NOME, A.CODIF,\n"
        "    A.ENDER, A.NUMERO, A.BAIRRO, A.CEP, A.TELEF,\n"
        "    COALESCE(A.CEPCI, (SELECT FIRST 1 CADCLI.CID FROM CADCLI)) AS CEPCI,\n"
        "    COALESCE(A.UF, (SELECT FIRST 1 CADCLI.EST FROM CADCLI)) AS UF\n"
        "  FROM DESFOR A\n");
    // A commitment whose number also names a payroll-like commitment (the
    // classes below) is left out unless its creditor is of type 01 or 02. The
    // flag of each number comes from one grouped pass over the commitments,
    // joined by hashing: a correlated NOT EXISTS would scan them once per row
    // on a host without an index on NEMPG. A commitment without a number
    // names none.
    const QString ofMonth = QStringLiteral("  INNER JOIN DESPES E ON E.CODIF = A.CODIF\n"
                                           "  INNER JOIN DESDIS D ON D.FICHA = E.FICHA\n");
    const QString where = QStringLiteral("  WHERE (E.DATAE <= ") + s.dates.lastDayText
                          + QStringLiteral(") AND (D.EXTRA = 'N') AND (E.VADEM <> 0)")
                          + s.filtroEmpresa(QStringLiteral("D.EMPRESA"));
    QString sql = columns + ofMonth
                  + QStringLiteral(
                      "  INNER JOIN (SELECT X.NEMPG,\n"
                      "      MAX(CASE WHEN (X.VADEM <> 0) AND (Y.EXTRA = 'N')\n"
                      "            AND (((X.CATEGORIA = '3') AND (X.GRUPO = '1') AND "
                      "(X.ELEMENTO IN ('01','03','04','05','10','11','16','92'))) OR\n"
                      "                 ((X.CATEGORIA = '3') AND (X.GRUPO = '3') AND "
                      "(X.ELEMENTO IN ('18','46','48'))))\n"
                      "          THEN 1 ELSE 0 END) AS FOLHA\n"
                      "    FROM DESPES X INNER JOIN DESDIS Y ON Y.FICHA = X.FICHA\n"
                      "    GROUP BY X.NEMPG) F ON F.NEMPG = E.NEMPG\n")
                  + where + QStringLiteral(" AND ((F.FOLHA = 0) OR (A.CODTIP IN ('01','02')))");
    sql += QStringLiteral("\nUNION\n") + columns + ofMonth + where + QStringLiteral(" AND (E.NEMPG IS NULL)");
    sql += QStringLiteral("\nUNION\n") + columns
           + QStringLiteral("  INNER JOIN CONDIA_TCE E ON E.FORN_IDENT = A.AUDESP_NUMERO\n"
                            "  WHERE (E.DATAE >= ")
           + s.dates.firstDayText + QStringLiteral(") AND (E.DATAE <= ") + s.dates.lastDayText
           + QStringLiteral(") AND (NOT A.INSMF IS NULL)") + s.filtroEmpresa(QStringLiteral("E.UG"));
    if (s.month == 1) {
        // The January file names the creditors of the carried-over payables,
        // whose cards are extra-budgetary and whose dates are of earlier
        // years: no branch above selects them, and a payable's creditor never
        // used again in the exercise would never be registered with the
        // court. Those of the payables written, under the rule of the
        // commitments: none for a unit 99, where the payable goes without
        // creditor, and a payroll-like one only of type 01 or 02.
        sql += QStringLiteral("\nUNION\n") + columns + QStringLiteral("  INNER JOIN (") + carriedOverPayables(s)
               + QStringLiteral(
                   ") R ON R.CODIF = A.CODIF\n"
                   "  WHERE (COALESCE(R.UNIDADE, '') NOT LIKE '99%')\n"
                   "    AND ((A.CODTIP IN ('01','02')) OR NOT ((COALESCE(R.CATEGORIA, '') = '3') AND\n"
                   "      (((COALESCE(R.GRUPO, '') = '1') AND "
                   "(COALESCE(R.ELEMENTO, '') IN ('01','03','04','05','10','11','16','92'))) OR\n"
                   "       ((COALESCE(R.GRUPO, '') = '3') AND (COALESCE(R.ELEMENTO, '') IN ('18','46','48'))))))");
        // The entity code was checked to be digits by the run before any writer.
        sql += QStringLiteral(
                   "\nUNION SELECT    '00.000.000/0000-00' AS INSMF,    'FOLHA DE PAGAMENTO' AS NOME,    0 AS CODIF,"
                   "    COALESCE(P.ENDERECO,'SEM ENDERECO') AS ENDER,    '000' AS NUMERO,"
                   "    COALESCE(P.BAIRRO,'SEM BAIRRO') AS BAIRRO,    COALESCE(P.CEP,'00000000') AS CEP,"
                   "    COALESCE(P.FONE,'0000-0000') AS TELEF,    (SELECT FIRST 1 CADCLI.CID FROM CADCLI) AS CEPCI,"
                   "    (SELECT FIRST 1 CADCLI.EST FROM CADCLI) AS UF FROM TABEMPRESA P WHERE P.EMPRESA = ")
               + run.options().entityCode.trimmed();
    }
    return sql;
}

SupplierRecording GRAVA_Fornecedores(RunContext &run, ElementWriter &w, const QString &REF)
{
    SupplierRecording result;
    run.setStatusLine(QStringLiteral("10. GRAVANDO ... FORNECEDORES"));
    HostDatabase &dm = run.dm();
    const QString ref = Sql::quote(REF);

    // The month is rewritten as a whole or not at all: a failure half-way must
    // not leave the month without the records its earlier file was built from.
    TransactionGuard tx(dm.connection(), QStringLiteral("SAGRES_FORNECEDOR_GRAVA"));
    if (!tx.lastError().isEmpty())
        throw RunFailure{tx.lastError()};
    const QSet<QString> previous =
        valuesOf(run.select(QStringLiteral("SELECT CPFCNPJ FROM SAGRES_FORNECEDOR WHERE REF = ") + ref));
    run.execute(QStringLiteral("DELETE FROM SAGRES_FORNECEDOR WHERE REF = ") + ref);

    checkEntitiesAsCreditors(run, w);
    checkDuplicates(run, w);

    const QList<QSqlRecord> rows = run.select(supplierSelection(run));
    result.selected = int(rows.size());
    if (!rows.isEmpty()) {
        w.noteRecorded();
        run.stepProgress(0, result.selected);
        QSet<QString> known; // every supplier recorded so far, any month
        for (const QSqlRecord &r : run.select(QStringLiteral("SELECT CPFCNPJ FROM SAGRES_FORNECEDOR")))
            known.insert(comparable(r.value(0).toString()));
        // Records go in blocks; a block the server refuses is tried again a
        // record at a time, so that only the refused ones are left out and logged.
        InsertBlock block(dm.connection(), QStringLiteral("SAGRES_FORNECEDOR"));
        QList<PendingSupplier> pending;
        const auto flush = [&] {
            if (pending.isEmpty())
                return;
            if (block.exec()) {
                for (const PendingSupplier &s : std::as_const(pending))
                    result.recorded << s.cpfCnpj;
            } else {
                for (const PendingSupplier &s : std::as_const(pending)) {
                    QString message;
                    if (InsertBlock::insertOne(dm.connection(), QStringLiteral("SAGRES_FORNECEDOR"), s.values, &message)) {
                        result.recorded << s.cpfCnpj;
                        continue;
                    }
                    result.rejected << s.cpfCnpj;
                    w.error(Seq, Tipo, s.cpfCnpj,
                            QStringLiteral("FORNECEDOR NÃO GRAVADO NO CONTROLE DE ENVIO [") + message.simplified()
                                + QLatin1Char(']'),
                            QStringLiteral("CORRIJA O PROBLEMA E GERE O ARQUIVO DO MÊS NOVAMENTE"));
                }
            }
            pending.clear();
        };
        int position = 0;
        for (const QSqlRecord &row : rows) {
            const SupplierValues v = checkedValues(row, w);
            // A number met again is recorded once, or refused once.
            if (!known.contains(v.cpfCnpj)) {
                known.insert(v.cpfCnpj);
                PendingSupplier s{v.cpfCnpj, {}};
                for (const auto &cv : recordValues(REF, row, v))
                    s.values.append({cv.first, cv.second, {}});
                if (!block.fits(s.values))
                    flush();
                block.add(s.values);
                pending << s;
            }
            run.stepProgress(++position, result.selected);
            run.processEvents();
        }
        flush();
    }

    bool keepPrevious = false;
    for (const QString &value : std::as_const(result.rejected))
        keepPrevious = keepPrevious || previous.contains(value);
    if (keepPrevious) {
        tx.rollback();
        result.keptPrevious = true;
        result.recorded.clear();
        w.error(Seq, Tipo, REF,
                QStringLiteral("FORNECEDORES DO MÊS ") + REF
                    + QStringLiteral(" NÃO REGRAVADOS, MANTIDOS OS REGISTROS DA GERAÇÃO ANTERIOR"),
                QStringLiteral("CORRIJA O PROBLEMA E GERE O ARQUIVO DO MÊS NOVAMENTE"));
        return result;
    }
    if (!tx.commit())
        throw RunFailure{tx.lastError()};
    return result;
}

bool Fornecedores(RunContext &run)
{
    ElementWriter w(
        run, {QStringLiteral("Fornecedor"), QStringLiteral("CadastrosAuxiliares"), QStringLiteral("10. FORNECEDORES")});
    const QString january = QStringLiteral("01.") + run.state().exercicio;
    const QList<QSqlRecord> count =
        run.select(QStringLiteral("SELECT count(*) AS TOT FROM SAGRES_FORNECEDOR WHERE REF = ") + Sql::quote(january));
    if (count.isEmpty() || count.first().value(0).toInt() == 0)
        GRAVA_Fornecedores(run, w, january);
    const QString ref = run.state().dates.lastDay.toString(QStringLiteral("MM.yyyy"));
    GRAVA_Fornecedores(run, w, ref);

    run.setStatusLine(QStringLiteral("10. FORNECEDORES"));
    // The texts as recorded, under the text rule: a record keeps the tabs and
    // line feeds cleanText leaves, and older runs recorded texts too.
    w.run(QStringLiteral("SELECT * FROM SAGRES_FORNECEDOR WHERE REF = ") + Sql::quote(ref), [&](const QSqlRecord &row) {
        const auto recorded = [&row](const char *column) {
            return sagresText(recordText(row, QString::fromLatin1(column)));
        };
        SagresXmlWriter &x = w.xml();
        x.startElement(QStringLiteral("Fornecedor"));
        x.textElement(QStringLiteral("cpfCnpjCredor"), recordText(row, QStringLiteral("CPFCNPJ")));
        x.textElement(QStringLiteral("nomeDenoOuRazaJuridica"), recorded("NOME"));
        x.textElement(QStringLiteral("endereco"), recorded("ENDERECO"));
        x.textElement(QStringLiteral("numero"), recordText(row, QStringLiteral("NUMERO")));
        x.textElement(QStringLiteral("bairro"), recorded("BAIRRO"));
        x.textElement(QStringLiteral("numeroCep"), recordText(row, QStringLiteral("CEP")));
        x.textElement(QStringLiteral("telefone"), recorded("FONE"));
        x.textElement(QStringLiteral("tipoCredor"), recordText(row, QStringLiteral("TIPO")));
        x.textElement(QStringLiteral("siglaUf"), recorded("UF"));
        x.textElement(QStringLiteral("municipio"), recorded("CIDADE"));
        x.endElement();
    });
    w.finish();
    return w.wroteAnything();
}
