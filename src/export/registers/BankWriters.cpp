/*
 * Writes the bank account register and the bank reconciliation elements of CadastrosAuxiliares.
 * CadastroContas first logs cash-box accounts with the wrong classification, then writes each
 * account read by accountsStatement, optionally adding one pipe-joined line per account to a
 * MemoCache. Reconciliation runs in two steps. GRAVA_ConciliacaoBancaria rebuilds the
 * SAGRES_CONCILIA lines of one reference and entity inside a transaction and numbers them from a
 * sequence. ConciliacaoBancaria calls it, first for January when January has no stored lines, and
 * then writes the stored lines in ID order. So the numbers sent are the ones kept in the table.
 */
#include "export/registers/BankWriters.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlRecord>

#include <algorithm>

#include "data/InsertBlock.h"
#include "data/RowSet.h"
#include "data/Sql.h"
#include "data/HostDatabase.h"
#include "export/ElementWriter.h"
#include "export/RunContext.h"
#include "export/SagresXml.h"
#include "court/ValueForms.h"

namespace {

const QString FileBase = QStringLiteral("CadastrosAuxiliares");
const QString TipoContas = QStringLiteral("CADASTRO DE CONTA BANCARIA");
const QString TipoConcilia = QStringLiteral("CONCILIAÇÃO BANCARIA");
const QString SolucaoContas = QStringLiteral("INFORME NO MODULO CONTAS MENU CONTAS CORRENTES, MANUTENCAO");
const QString CaixaTce = QStringLiteral("111110100");

bool allZeros(const QString &digits)
{
    // True for an empty text as well, which is why the caller checks for no digits first.
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

QString cashBoxCheckStatement(const RunState &state)
{
    // Only accounts whose BALCO_TCE starts with the cash-box code are checked. accountsStatement
    // excludes those accounts, so they are logged here and never written.
    return QStringLiteral("SELECT DESCON.CONTA, DESCON.RECUR, DESCON.EMPRESA, DESCON.CLASSPI from DESCON where "
                          "DESCON.BALCO_TCE LIKE '111110100%' AND DESCON.CLASSPI <> 1 ")
           + state.filtroEmpresa(QStringLiteral("DESCON.EMPRESA"));
}

QString accountsStatement(RunState &state)
{
    // Besides returning the statement, this writes state.dateFilter, so it must run before
    // anything that reads that field for this writer.
    QString caixa;
    // January reads every non-cash account and adds one fixed cash-box row from CADCLI; later
    // months read only the accounts inserted between the month's first and last days.
    if (state.month == 1) {
        state.dateFilter = QStringLiteral(" WHERE DESCON.BALCO_TCE NOT LIKE '111110100%' ");
        caixa = QStringLiteral(" UNION SELECT   '000' AS BANCO,   '000000' AS AGENCIA,   '000000000000' AS CONTA,   "
                               "'111110100' AS BALCO_TCE,   '1' AS CLASSPI,   'CONTA CAIXA' AS RECUR FROM CADCLI");
    } else {
        state.dateFilter = QStringLiteral(" WHERE DESCON.BALCO_TCE NOT LIKE '111110100%' AND (DESCON.DT_INSERIR >= ")
                            + state.dates.firstDayText + QStringLiteral(" AND DESCON.DT_INSERIR<= ") + state.dates.lastDayText
                            + QStringLiteral(")");
    }
    // RECUR is not grouped, so the subquery picks one title among the rows sharing bank, agency,
    // account, balance account and classification.
    return QStringLiteral("select\n"
                          "   COALESCE(DESCON.BANCO, '000') AS \"BANCO\",\n"
                          "   COALESCE(DESCON.AGENCIA_XML, '000000') AS \"AGENCIA\",\n"
                          "   (DESCON.CONTA_XML||DESCON.DV_CONTA_XML) AS \"CONTA\",\n"
                          "   DESCON.BALCO_TCE,\n"
                          "   DESCON.CLASSPI,\n"
                          "   (select first 1 N.RECUR\n"
                          "      from DESCON N\n"
                          "      where COALESCE(N.BANCO, '000') = COALESCE(DESCON.BANCO, '000') and\n"
                          "            COALESCE(N.AGENCIA_XML, '000000') = COALESCE(DESCON.AGENCIA_XML, '000000') AND\n"
                          "            (N.CONTA_XML||N.DV_CONTA_XML) = (DESCON.CONTA_XML||DESCON.DV_CONTA_XML) and\n"
                          "            n.BALCO_TCE = DESCON.BALCO_TCE and\n"
                          "            N.CLASSPI = DESCON.CLASSPI ) as \"RECUR\"\n"
                          "from DESCON ")
           + state.dateFilter + state.filtroEmpresa(QStringLiteral("DESCON.EMPRESA"))
           + QStringLiteral("group by COALESCE(DESCON.BANCO, '000'),\n"
                            "   COALESCE(DESCON.AGENCIA_XML, '000000'),\n"
                            "   (DESCON.CONTA_XML||DESCON.DV_CONTA_XML),\n"
                            "   DESCON.BALCO_TCE,\n"
                            "   DESCON.CLASSPI ")
           + caixa;
}

// D is pasted as the 'DD.MM.YYYY' text of the cut date.
QString reconciliationStatement(const QString &d, const QString &entityCondition)
{
    // The first SELECT sums group 0 of CONCILIA_SAGRES per account and name into type '1' at the
    // cut date. The second maps groups 1 to 4 to types '2', '5', '3' and '4'. In both, balance
    // accounts starting with 3111 take the zero bank, agency and account and classification '1'. A
    // missing classification becomes 'X', which the writer later logs.
    QString sql = QStringLiteral(
        "SELECT\n"
        "  CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '000'\n"
        "       ELSE COALESCE(B.BANCO, '000') END AS BANCO,\n"
        "  CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '000000'\n"
        "       ELSE COALESCE(B.AGENCIA_XML, '000000') END AS AGENCIA,\n"
        "  CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '000000000000'\n"
        "       ELSE (B.CONTA_XML || B.DV_CONTA_XML) END AS CONTA,\n"
        "  CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '1'\n"
        "       ELSE COALESCE(B.CLASSPI, 'X') END AS \"CLASSPI\",\n"
        "  '1' AS \"GRUPO\", A.NOME, CAST('{D}' AS DATE) AS DTLAN, NULL AS \"CHEQN\",\n"
        "  CAST(SUM(COALESCE(A.CREDI, 0) + COALESCE(A.DEBIT, 0)) AS NUMERIC(14,2)) AS VALOR,\n"
        "  CAST(SUM(COALESCE(A.SALDO, 0)) AS NUMERIC(14,2)) AS SALDO\n"
        "FROM CONCILIA_SAGRES('{D}') A\n"
        "INNER JOIN DESCON B ON B.CONTA_XML = A.CONTA_XML AND B.CLASSPI = A.CLASSPI\n"
        "WHERE (A.GRUPO = 0) AND (B.DT_INSERIR <= '{D}')\n"
        "GROUP BY CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '000'\n"
        "              ELSE COALESCE(B.BANCO, '000') END,\n"
        "         CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '000000'\n"
        "              ELSE COALESCE(B.AGENCIA_XML, '000000') END,\n"
        "         CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '000000000000'\n"
        "              ELSE (B.CONTA_XML || B.DV_CONTA_XML) END,\n"
        "         CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '1'\n"
        "              ELSE COALESCE(B.CLASSPI, 'X') END,\n"
        "         A.NOME\n"
        "UNION\n"
        "SELECT DISTINCT\n"
        "  CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '000' ELSE B.BANCO END AS BANCO,\n"
        "  CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '000000' ELSE B.AGENCIA END AS AGENCIA,\n"
        "  CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '000000000000' ELSE A.CONTA END AS CONTA,\n"
        "  CASE WHEN SUBSTRING(B.BALCO FROM 1 FOR 4) = '3111' THEN '1' ELSE COALESCE(B.CLASSPI, 'X') END AS "
        "\"CLASSPI\",\n"
        "  CASE A.GRUPO WHEN 1 THEN '2' WHEN 2 THEN '5' WHEN 3 THEN '3' WHEN 4 THEN '4' END AS GRUPO,\n"
        "  A.NOME, COALESCE(A.DTLAN, CAST('{D}' AS DATE)) AS DTLAN, A.CHEQN,\n"
        "  (COALESCE(A.CREDI, 0) + COALESCE(A.DEBIT, 0)) AS VALOR,\n"
        "  CAST(COALESCE(A.SALDO, 0) AS NUMERIC(14,2)) AS SALDO\n"
        "FROM CONCILIA('{D}') A\n"
        "INNER JOIN DESCON B ON B.CONTA = A.CONTA\n"
        "WHERE ((A.GRUPO >= 1) AND (A.GRUPO <= 4)) AND (B.DT_INSERIR <= '{D}') ");
    // Every {D} is replaced. The caller builds d from a QDate, so only digits and dots go in.
    sql.replace(QStringLiteral("{D}"), d);
    // The condition follows the last WHERE, so it belongs to the second SELECT. The ordinals order
    // by account, fact date, and then type from the highest down.
    return sql + entityCondition + QStringLiteral("ORDER BY 3, 7, 5 DESC");
}

} // namespace

bool CadastroContas(RunContext &run, MemoCache *cache)
{
    // cache may be null; the overload below passes null, and then only the XML is written.
    ElementWriter w(run, {QStringLiteral("CadastroContaBancaria"), FileBase,
                          QStringLiteral("5. CADASTRO DE CONTA BANCÁRIA")});
    RunState &state = run.state();

    // Cash-box accounts classified as anything but 1 are reported and never written.
    for (const QSqlRecord &row : w.select(cashBoxCheckStatement(state)))
        w.error(5, TipoContas, recordText(row, "CONTA"),
                QStringLiteral("CLASSIF. PI INVÁLIDA PARA CONTA CAIXA, ENTIDADE [") + recordText(row, "EMPRESA")
                    + QStringLiteral("]"),
                QStringLiteral("NO CONTAS, CONTAS CORRENTES, MANUTENCAO, MUDE PARA O TIPO \"CONTA CORRENTE\", "
                               "ATENÇÃO: SERÁ NECESSÁRIO REFAZER OS LANÇAMENTOS DO DIÁRIO/RAZÃO."));

    w.run(accountsStatement(state), [&](const QSqlRecord &row) {
        const QString banco = recordText(row, "BANCO");
        const QString agencia = recordText(row, "AGENCIA");
        const QString conta = recordText(row, "CONTA");
        const QString classpi = recordText(row, "CLASSPI");
        const QString recur = recordText(row, "RECUR");

        // The cash box, including January's fixed row, skips the bank, agency, title and
        // classification checks; the account-length check below applies to every row.
        if (onlyDigits(recordText(row, "BALCO_TCE")) != CaixaTce) {
            const QString bancoDigits = onlyDigits(banco);
            // A bank of "000" is logged; a bank with no digits at all is not, because of the
            // emptiness test.
            if (!bancoDigits.isEmpty() && allZeros(bancoDigits))
                w.error(5, TipoContas, conta, QStringLiteral("NUMERO DO BANCO INVALIDO"), SolucaoContas);
            if (agencia.isEmpty())
                w.error(5, TipoContas, conta, QStringLiteral("NUMERO DA AGENCIA INVALIDO"), SolucaoContas);
            if (recur.isEmpty())
                w.error(5, TipoContas, conta, QStringLiteral("TITULO DA CONTA INVALIDO"), SolucaoContas);
            // An empty title fails both this check and the one above, so it logs the same message
            // twice.
            if (recur.size() < 5)
                w.error(5, TipoContas, conta, QStringLiteral("TITULO DA CONTA INVALIDO"), SolucaoContas);
            if (classpi.isEmpty())
                w.error(5, TipoContas, conta, QStringLiteral("CLASSIF. PI NÃO INFORMADA"), SolucaoContas);
        }
        if (conta.size() < 2)
            w.error(5, TipoContas, conta, QStringLiteral("CONTA INVÁLIDA, DEVE TER MAIS DE 1 DIGITO"), SolucaoContas);

        // The formatted values are kept so that the XML and the cache line carry the same texts,
        // joined in element order with '|'.
        const QStringList values = {codeForm(banco, 3), codeForm(agencia, 6), codeForm(conta, 12),
                                    sagresText(classpi), sagresText(recur)};
        SagresXmlWriter &xml = w.xml();
        xml.startElement(QStringLiteral("CadastroContaBancaria"));
        xml.textElement(QStringLiteral("codigoBanco"), values[0]);
        xml.textElement(QStringLiteral("codigoAgencia"), values[1]);
        xml.textElement(QStringLiteral("numeroContBancaria"), values[2]);
        xml.textElement(QStringLiteral("tipoContBancaria"), values[3]);
        xml.textElement(QStringLiteral("descricaoContBancaria"), values[4]);
        xml.endElement();
        if (cache)
            cache->append(values.join(QLatin1Char('|')));
    });
    w.finish();
    return w.wroteAnything();
}

bool CadastroContas(RunContext &run)
{
    // Registers the accounts without filling a cache.
    return CadastroContas(run, nullptr);
}

bool GRAVA_ConciliacaoBancaria(RunContext &run, const QString &REF, const QString &EMPRESA, QString *error,
                               bool *recorded)
{
    // The reference must be two digits, a dot and four digits; any other form leaves month at 0
    // and throws below.
    static const QRegularExpression refForm(QStringLiteral("^(\\d{2})\\.(\\d{4})$"));
    const QRegularExpressionMatch ref = refForm.match(REF);
    const int month = ref.hasMatch() ? ref.captured(1).toInt() : 0;
    // Both are pasted into statements; only our own forms may get there.
    if (month < 1 || month > 12 || !isDigits(EMPRESA))
        throw RunFailure{QStringLiteral("Referência ou entidade inválida: ") + REF + QStringLiteral(" / ") + EMPRESA};
    const int year = ref.captured(2).toInt();

    // The sequence must stay ahead of the table, or a new line would take the
    // number of one already sent.
    const QList<QSqlRecord> gen = run.select(
        QStringLiteral("SELECT CAST(GEN_ID(GEN_SAGRES_CONCILIA_ID, 0)AS INTEGER) AS COD, (SELECT COALESCE(MAX(ID),0) "
                       "FROM SAGRES_CONCILIA) AS MAXIMO FROM RDB$DATABASE"));
    // An empty result counts as 0 for both values, so nothing is restarted.
    const qint64 genValue = gen.isEmpty() ? 0 : gen.first().value(0).toLongLong();
    const qint64 maxValue = gen.isEmpty() ? 0 : gen.first().value(1).toLongLong();
    // The sequence is restarted at the table's largest ID only when it has fallen behind; a
    // sequence already ahead is left alone.
    if (genValue < maxValue)
        run.execute(QStringLiteral("ALTER SEQUENCE GEN_SAGRES_CONCILIA_ID RESTART WITH ") + QString::number(maxValue));

    // d is the month's last day as 'dd.MM.yyyy', the form reconciliationStatement pastes in.
    const QDate cut(year, month, lastDayOfMonth(month, year));
    const QString d = cut.toString(QStringLiteral("dd.MM.yyyy"));

    run.setStatusLine(QStringLiteral("7. GRAVANDO ... CONCILIACAOBANCARIA"));
    const QList<QSqlRecord> rows =
        run.select(reconciliationStatement(d, run.state().filtroEmpresa(QStringLiteral("B.EMPRESA"))));

    HostDatabase &dm = run.dm();
    QSqlDatabase db = dm.connection();
    // Fills the caller's error text when one was given and returns false, so each early exit below
    // is one line.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };

    // The month's old lines go only when its new ones are stored: one
    // transaction for the deletion and the inserts. A transaction already
    // open is joined, as the suppliers' recording does; a savepoint lets a
    // failure undo this month's rewrite without ending the owner's transaction.
    TransactionGuard tx(db, QStringLiteral("SAGRES_CONCILIA_GRAVA"));
    // A guard that could not begin or join a transaction is reported before anything is deleted.
    if (!tx.lastError().isEmpty())
        return fail(tx.lastError());

    // EMPRESA goes in unquoted as a number, which the digit check above requires; REF is quoted.
    QString dbError;
    // Only this entity's lines: another entity's lines of the month carry the
    // numbers already sent for it and could only come back renumbered.
    if (!dm.runCommand(QStringLiteral("DELETE FROM SAGRES_CONCILIA WHERE REF = ") + Sql::quote(REF)
                      + QStringLiteral(" AND EMPRESA = ") + EMPRESA,
                  &dbError))
        return fail(dbError);

    // With no rows the deletion is still committed, so the month ends with no lines, and recorded
    // stays false.
    if (rows.isEmpty()) {
        if (!tx.commit())
            return fail(tx.lastError());
        return true;
    }

    if (recorded)
        *recorded = true;
    const int total = int(rows.size());
    run.stepProgress(0, total);

    // The lines go in blocks of one statement each, numbered in their order by
    // the sequence; the insert trigger leaves a non-zero ID as it is.
    InsertBlock block(db, QStringLiteral("SAGRES_CONCILIA"));
    // Passed as an expression rather than a value, so each row takes its next number from the
    // sequence as the block runs.
    const QString nextId = QStringLiteral("GEN_ID(GEN_SAGRES_CONCILIA_ID, 1)");
    QString why;
    int position = 0;
    for (const QSqlRecord &row : rows) {
        const QString grupo = recordText(row, "GRUPO");
        const QVariant dtlan = row.value(QStringLiteral("DTLAN"));
        // Type '1' lines and lines without a real date take the cut date.
        const QDate date = (grupo != QLatin1String("1") && isRealDate(dtlan)) ? dtlan.toDate() : cut;
        // SALDO is stored as 0 whatever balance the statement read; VALOR is rounded to 2 places.
        const InsertBlock::Row line = {
            {QStringLiteral("ID"), {}, nextId},
            {QStringLiteral("EMPRESA"), EMPRESA.toInt(), {}},
            {QStringLiteral("REF"), REF, {}},
            {QStringLiteral("BANCO"), codeForm(recordText(row, "BANCO"), 3), {}},
            {QStringLiteral("AGENCIA"), codeForm(recordText(row, "AGENCIA"), 6), {}},
            {QStringLiteral("CONTA"), codeForm(recordText(row, "CONTA"), 12), {}},
            {QStringLiteral("TIPOCONTA"), recordText(row, "CLASSPI"), {}},
            {QStringLiteral("TIPOCONCILIA"), grupo, {}},
            {QStringLiteral("DESCRICAO"), cleanText(recordText(row, "NOME")), {}},
            {QStringLiteral("DATAFATO"), date, {}},
            {QStringLiteral("CHEQUE"), codeForm(onlyDigits(recordText(row, "CHEQN")), 6), {}},
            {QStringLiteral("DOC"), codeForm(QStringLiteral("0"), 11), {}},
            {QStringLiteral("VALOR"), roundedAsWritten(row.value(QStringLiteral("VALOR")), 2), {}},
            {QStringLiteral("SALDO"), 0.0, {}},
        };
        // When the line does not fit, the block is run first to make room; a failure leaves why
        // set and stops the loop.
        if (!block.fits(line) && !block.exec(&why))
            break;
        block.add(line);
        run.stepProgress(++position, total);
        run.processEvents();
    }
    // The last partial block runs only when no earlier block failed.
    if (why.isEmpty())
        block.exec(&why);
    if (!why.isEmpty()) {
        // Rolling back also undoes the deletion, so the month keeps the lines it had before.
        tx.rollback();
        return fail(why);
    }
    if (!tx.commit())
        return fail(tx.lastError());
    return true;
}

bool ConciliacaoBancaria(RunContext &run)
{
    ElementWriter w(run, {QStringLiteral("ConciliacaoBancaria"), FileBase, QStringLiteral("7. CONCILIACAOBANCARIA")});
    const RunState &state = run.state();
    // The code is trimmed here, and GRAVA_ConciliacaoBancaria throws if what is left is not
    // digits.
    const QString entity = run.options().entityCode.trimmed();
    const QString janeiro = QStringLiteral("01.") + state.exercicio;
    // The same 'MM.yyyy' form as janeiro, so the comparison below spots the January run.
    const QString ref = state.dates.lastDay.toString(QStringLiteral("MM.yyyy"));

    // A failed save keeps the lines the month had; the log says so and the
    // next generation records the month again.
    auto record = [&](const QString &month) {
        QString why;
        bool recorded = false;
        const bool saved = GRAVA_ConciliacaoBancaria(run, month, entity, &why, &recorded);
        if (recorded)
            w.noteRecorded();
        if (!saved)
            w.error(7, TipoConcilia, month,
                    QStringLiteral("FALHA AO GRAVAR A CONCILIAÇÃO BANCARIA DE ") + month + QStringLiteral(": ") + why,
                    QStringLiteral("CORRIJA A CAUSA E GERE O MÊS NOVAMENTE; AS LINHAS JÁ GRAVADAS FORAM MANTIDAS"));
    };

    // January itself is recorded by the month's own generation below.
    if (ref != janeiro) {
        // MAX(ID) is 0 only when January has no stored lines for this entity; only then is January
        // recorded first, so its lines take their sequence numbers ahead of this month's.
        const QList<QSqlRecord> tot = w.select(QStringLiteral("SELECT COALESCE(MAX(ID),0) AS TOT FROM SAGRES_CONCILIA "
                                                              "WHERE REF = ")
                                               + Sql::quote(janeiro) + QStringLiteral(" AND EMPRESA = ") + entity);
        if (tot.isEmpty() || tot.first().value(0).toLongLong() == 0)
            record(janeiro);
    }
    record(ref);

    run.setStatusLine(QStringLiteral("7. CONCILIACAOBANCARIA"));
    // The lines are read back from the table rather than from the statement, so a failed save
    // writes the lines kept from before, in the order of their numbers.
    w.run(QStringLiteral("SELECT * FROM SAGRES_CONCILIA WHERE REF = ") + Sql::quote(ref)
              + QStringLiteral(" AND EMPRESA = ") + entity + QStringLiteral(" ORDER BY ID"),
          [&](const QSqlRecord &row) {
              // 'X' is what reconciliationStatement puts in place of a missing classification.
              if (recordText(row, "TIPOCONTA") == QLatin1String("X"))
                  w.error(7, TipoConcilia, recordText(row, "CONTA"), QStringLiteral("CLASSIF. PI NÃO INFORMADA"),
                          SolucaoContas);
              SagresXmlWriter &xml = w.xml();
              xml.startElement(QStringLiteral("ConciliacaoBancaria"));
              xml.textElement(QStringLiteral("codigoBanco"), recordText(row, "BANCO"));
              xml.textElement(QStringLiteral("codigoAgencia"), recordText(row, "AGENCIA"));
              xml.textElement(QStringLiteral("numeroContBancaria"), recordText(row, "CONTA"));
              xml.textElement(QStringLiteral("tipoContBancaria"), recordText(row, "TIPOCONTA"));
              // The stored ID is the sequential number, padded to 8.
              xml.textElement(QStringLiteral("numeroSequencial"), codeForm(recordText(row, "ID"), 8));
              xml.textElement(QStringLiteral("tipoConcBancaria"), recordText(row, "TIPOCONCILIA"));
              xml.textElement(QStringLiteral("descricaoSobrValoConciliado"), sagresText(recordText(row, "DESCRICAO")));
              xml.textElement(QStringLiteral("dataFatoConciliado"),
                              dateForm(row.value(QStringLiteral("DATAFATO"))));
              xml.textElement(QStringLiteral("numeroChequedocumento"), recordText(row, "CHEQUE"));
              xml.textElement(QStringLiteral("numeroDocDebiAutomatico"), recordText(row, "DOC"));
              // money checks the value and logs a problem under this ID; the text it returns is
              // padded to MoneyWidth.
              const QString valor = w.money(row.value(QStringLiteral("VALOR")), 7, TipoConcilia, recordText(row, "ID"),
                                            QStringLiteral("CORRIJA O VALOR NA CONCILIAÇÃO BANCÁRIA DO MÊS"));
              xml.textElement(QStringLiteral("valorConciliado"), padRight(valor, MoneyWidth));
              xml.endElement();
          });
    // finish runs even when the table had no lines for the month.
    w.finish();
    return w.wroteAnything();
}
