/*
 * Table-driven tests of the item writers of the accounting-entry export. Each Case gives the
 * journal lines of entry 1, the XML expected under that entry after its header, and the error rows
 * expected in the log. runCases builds one EntriesFixture per case, lets an optional callback
 * prepare it, and runs it with both statement plans, Set and PerEntry. Both plans must give the
 * same items and rows. Helpers build journal lines and expected children for generic, bank and
 * budget items, and some tests check inputs that end the run with a message.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "EntriesFixture.h"
#include "data/DataPacket.h"

// The twenty item writers, one table of cases per group: the lines of an
// entry, the items written under it and the rows logged. Every case runs with
// both statement plans.

namespace {

using L = JournalLine;
using Children = QList<std::pair<QString, QString>>;

// Rows are compared in order after joining with newlines; an empty list also means the item status
// must be "1".
struct Case {
    const char *name;
    QString journal;          // lines of entry 1, dated 10.03.2014
    QString items;            // what entry 1 holds after its header
    QStringList errors;       // "SEQ|TIPO|ID|ERRO|SOLUCAO"
};

// more is extra SQL handed to the fixture. prepare runs once per case, before both plans, so any
// file it writes is seen by both runs. LancamentoContabilItem's status must be "1" exactly when no
// row is expected and "0" otherwise.
void runCases(const QList<Case> &cases, const QString &more = QString(),
              const std::function<void(EntriesFixture &)> &prepare = {})
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EntriesFixture f(c.journal, more);
        if (prepare)
            prepare(f);
        for (StatementPlan plan : {StatementPlan::Set, StatementPlan::PerEntry}) {
            SCOPED_TRACE(plan == StatementPlan::Set ? "set plan" : "per-entry plan");
            const auto r = f.run(3, plan);
            // A failed run stops this plan and prints its messages, since its items and rows would
            // not be comparable.
            ASSERT_NE(r.outcome, RunOutcome::Failed) << r.messages.join("\n").toStdString();
            EXPECT_EQ(r.items("00000001").toStdString(), c.items.toStdString());
            EXPECT_EQ(errorLines(r.errors).join("\n").toStdString(), c.errors.join("\n").toStdString());
            EXPECT_EQ(r.statusOf("LancamentoContabilItem").status, c.errors.isEmpty() ? "1" : "0");
        }
    }
}

// A ContaGenerica item built from nature, value, the atributoSupeFinanceiro value and the account,
// in the order itemXml writes them.
QString generic(const QString &nat, const QString &valor, const QString &isf, const QString &balco)
{
    return itemXml(nat, valor, "ContaGenerica", {{"atributoSupeFinanceiro", isf}, {"codigoContContabil", balco}});
}

// Solution text shared by every bank-domicile error row below.
const QString BankSolution = "INFORME NO MÓDULO \"CONTAS\" EM \"MANUTENÇÃO DAS CONTAS CORRENTES\", ATENÇÃO SERÁ "
                             "NECESSÁRIO RE-GERAR O DIÁRIO!";

// A line of entry 1 carrying the five bank fields as text. Empty arguments stand for fields left
// blank, which the writer pads with zeros and may log.
L bank(const char *balco, const char *credi, const char *debit, const QString &banco, const QString &agencia,
       const QString &conta, const QString &dv, const QString &tipo)
{
    return std::move(L(1, "10.03.2014", balco, credi, debit)
                         .text("BANCO", banco)
                         .text("AGENCIA", agencia)
                         .text("CONTA_XML", conta)
                         .text("DVCONTA_XML", dv)
                         .text("CONTA_TIPO", tipo));
}

// Children of a DomicilioBancario item as expected in these cases, where the attribute is F for
// every account.
Children bankChildren(const QString &banco, const QString &agencia, const QString &conta, const QString &tipo,
                      const QString &balco)
{
    return {{"codigoBanco", banco},       {"codigoAgencia", agencia},        {"numeroContBancaria", conta},
            {"tipoContBancaria", tipo},   {"atributoSupeFinanceiro", "F"},   {"codigoContContabil", balco}};
}

// Writes a CODIGO/DESCRICAO table with one row per code. The ASSERT sits inside a void helper, so
// a failure leaves only this helper: it is reported, but the caller goes on.
void writeFonteTable(const QString &path, const QStringList &codes)
{
    QList<QList<QVariant>> rows;
    for (const QString &c : codes)
        rows << QList<QVariant>{c, "FONTE " + c};
    QString error;
    ASSERT_TRUE(saveCodeTable(path, {"CODIGO", "DESCRICAO"}, rows, &error)) << error.toStdString();
}

} // namespace

// In L(entry, date, account, credit, debit) as used here, a credit comes out as nature 2 and a
// debit as nature 1. Values are zero-padded to sixteen characters, so 4.00 becomes
// 0000000000004.00.
TEST(ItemWriters, GenericAccounts)
{
    // In the first case the 4.00 debit has no ISF and is written P, and the 6.00 debit marked X is
    // written F. The 0.001 debit with a blank attribute rounds to 0.00 and leaves no item. In the
    // second case the 0.004 credit without ISF stays apart from the 10.00 F credit on the same
    // account and writes nothing.
    runCases({
        {"(0) and (21) are both generic; ISF of the line wins over the chart's",
         L(1, "10.03.2014", "123110100", "10.00", "0").text("ISF", "F")
             + L(1, "10.03.2014", "121110100", "0", "4.00")
             + L(1, "10.03.2014", "121110100", "0", "6.00").text("ISF", "X")
             + L(1, "10.03.2014", "121110100", "0", "0.001").text("ISF", " "),
         // A blank or "X" attribute is written as "F"; the groups stay apart.
         generic("1", "0000000000004.00", "P", "121110100") + generic("1", "0000000000006.00", "F", "121110100")
             + generic("2", "0000000000010.00", "F", "123110100"),
         {}},
        {"a group whose value rounds to zero is passed over",
         L(1, "10.03.2014", "121110100", "0.004", "0") + L(1, "10.03.2014", "123110100", "0", "10.00")
             + L(1, "10.03.2014", "121110100", "10.00", "0").text("ISF", "F"),
         generic("2", "0000000000010.00", "F", "121110100") + generic("1", "0000000000010.00", "P", "123110100"),
         {}},
    });
}

TEST(ItemWriters, FinancialAvailabilityChecksTheResourceSource)
{
    // The source is FONGRUPO padded to three digits and, when the table exists, checked against
    // it. 1 becomes 001, which the table holds. 998 is written but logged. The line with no
    // FONGRUPO is written 000 and also fails, giving the one row expected. set() passes its value
    // as an SQL literal, hence the quotes around P.
    const QList<Case> withTable = {
        {"a source of the court's table, a source missing from it and an empty one",
         L(1, "10.03.2014", "821110100", "10.00", "0").set("FONGRUPO", "1")
             + L(1, "10.03.2014", "821110100", "0", "3.00").set("FONGRUPO", "998")
             + L(1, "10.03.2014", "821110100", "0", "2.00").set("ISF", "'P'"),
         itemXml("1", "0000000000002.00", "DisponibilidadeFinanceira",
                 {{"tipoFontRecurso", "000"}, {"atributoSupeFinanceiro", "P"}, {"codigoContContabil", "821110100"}})
             + itemXml("2", "0000000000010.00", "DisponibilidadeFinanceira",
                       {{"tipoFontRecurso", "001"},
                        {"atributoSupeFinanceiro", "F"},
                        {"codigoContContabil", "821110100"}})
             + itemXml("1", "0000000000003.00", "DisponibilidadeFinanceira",
                       {{"tipoFontRecurso", "998"},
                        {"atributoSupeFinanceiro", "F"},
                        {"codigoContContabil", "821110100"}}),
         // One row per SEQ and ID: the entry number is the ID of both failures.
         {"1|DISPONIBILIDADE FINANCEIRA|1|FONTE DE RECURSO INVÁLIDO|CORRIJA NO MODULO \"DIÁRIO RAZÃO\", Nº SAGRES = 1 "
          "CONTA = 821110100"}},
    };
    // The table sits under TABDEF in the host's base folder, and its file name carries 2014, the
    // year of every journal date here.
    runCases(withTable, QString(), [](EntriesFixture &f) {
        writeFonteTable(f.host.baseFolder + "TABDEF/VUVUD_FONTE_RECURSO_2014.XML", {"001", "002"});
    });

    // Without the table the source is written as it is, unchecked.
    Case without = withTable.first();
    // The expected items are unchanged: 998 stays 998 and the empty source stays 000, now with no
    // row.
    without.name = "no table, no check";
    without.errors.clear();
    runCases({without});

    // A damaged table ends the run.
    EntriesFixture f(withTable.first().journal);
    // The table is written as a truncated document, with DATAPACKET and METADATA opened and never
    // closed. The run must then fail before writing and name the file in its last message.
    QFile damaged(f.host.baseFolder + "TABDEF/VUVUD_FONTE_RECURSO_2014.XML");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA>");
    damaged.close();
    const auto r = f.run(3);
    EXPECT_EQ(r.outcome, RunOutcome::Failed);
    EXPECT_FALSE(r.written);
    ASSERT_FALSE(r.messages.isEmpty());
    EXPECT_TRUE(r.messages.last().contains("VUVUD_FONTE_RECURSO_2014.XML")) << r.messages.last().toStdString();
}

// Bank codes pad to three digits and agencies to six. Account number and check digit are joined
// and padded to twelve: 12345 and 6 give 000000123456, and 777 and 1 give 000000007771. The cash
// box line on 111110100 has no bank data and comes out as zeros.
TEST(ItemWriters, BankDomicile)
{
    // Rows carry SEQ 2, and their ID is the account number without its check digit. The cash box
    // without type logs only that fault, with an empty ID; the bank line without agency logs 777.
    // In the third case the line on 888 lacks bank, agency, check digit and type, yet only the
    // missing bank is logged.
    runCases({
        {"account and check digit make twelve characters; the cash box needs only its type",
         bank("111110200", "0", "10.00", "1", "12", "12345", "6", "1")
             + bank("111110100", "10.00", "0", "", "", "", "", "1"),
         itemXml("2", "0000000000010.00", "DomicilioBancario",
                 bankChildren("000", "000000", "000000000000", "1", "111110100"))
             + itemXml("1", "0000000000010.00", "DomicilioBancario",
                       bankChildren("001", "000012", "000000123456", "1", "111110200")),
         {}},
        {"the cash box without type, a bank line without agency",
         bank("111110100", "10.00", "0", "", "", "", "", "")
             + bank("111110200", "0", "10.00", "104", "", "777", "1", "2"),
         itemXml("2", "0000000000010.00", "DomicilioBancario",
                 bankChildren("000", "000000", "000000000000", "", "111110100"))
             + itemXml("1", "0000000000010.00", "DomicilioBancario",
                       bankChildren("104", "000000", "000000007771", "2", "111110200")),
         {"2|DOMICÍLIO BANCÁRIO||CLASSIFICAÇÃO DA CONTA TCE-PI INESISTENTE, Nº SAGRES = 1|" + BankSolution,
          "2|DOMICÍLIO BANCÁRIO|777|AGENCIA DA CONTA INESISTENTE, Nº SAGRES = 1|" + BankSolution}},
        {"of several missing fields of one account only the first is logged",
         bank("111110200", "0", "10.00", "", "", "888", "", "") + L(1, "10.03.2014", "121110100", "10.00", "0"),
         generic("2", "0000000000010.00", "P", "121110100")
             + itemXml("1", "0000000000010.00", "DomicilioBancario",
                       bankChildren("000", "000000", "000000000888", "", "111110200")),
         {"2|DOMICÍLIO BANCÁRIO|888|BANCO DA CONTA INESISTENTE, Nº SAGRES = 1|" + BankSolution}},
    });
}

TEST(ItemWriters, CreditorsAndSuppliers)
{
    // Every creditor item here is nature 2 on 213110100 with attribute F, differing only in value
    // and taxpayer number.
    const auto creditor = [](const QString &valor, const QString &cpfCnpj) {
        return itemXml("2", valor, "CredorFornecedor",
                       {{"cpfCnpjCredor", cpfCnpj}, {"atributoSupeFinanceiro", "F"}, {"codigoContContabil", "213110100"}});
    };
    const QString solution = "CORRIJA NO MODULO \"DIÁRIO RAZÃO\", Nº SAGRES = 1 CONTA = 213110100 TAG = (3)";
    // A valid CPF is written as its eleven digits. An invalid one and a NULL one both become
    // fourteen zeros, but only the NULL line is logged, with SEQ 8 and the entry number as ID.
    runCases({
        {"a valid CPF as it is; an invalid one and none become zeros, only none is logged",
         L(1, "10.03.2014", "213110100", "1.00", "0").text("FORN_IDENT", "11144477735")
             + L(1, "10.03.2014", "213110100", "2.00", "0").text("FORN_IDENT", "11111111111")
             + L(1, "10.03.2014", "213110100", "3.00", "0").set("FORN_IDENT", "NULL"),
         creditor("0000000000003.00", "00000000000000") + creditor("0000000000002.00", "00000000000000")
             + creditor("0000000000001.00", "11144477735"),
         {"8|LANÇAMENTO CONTÁBIL|1|CNPJ/CPF DO CREDOR/FORNECEDOR INVÁLIDO|" + solution}},
    });
}

TEST(ItemWriters, RevenueItems)
{
    // The RECDIS rows map host revenue codes to court codes: 1112.02.00 maps to 111202000, while
    // 1325.01.00 maps to NULL and is written as an empty code.
    const QString recdis = "INSERT INTO RECDIS (FICHA, CODRE, COD_TCE) VALUES (1, '1112.02.00', '111202000');\n"
                           "INSERT INTO RECDIS (FICHA, CODRE, COD_TCE) VALUES (2, '1325.01.00', NULL);\n";
    const auto revenue = [](const char *balco, const char *credi, const char *codre, int fonte) {
        return QString(L(1, "10.03.2014", balco, credi, "0").text("CODRE", codre).set("FONGRUPO", QString::number(fonte)));
    };
    const auto identificador = [](const QString &valor, const QString &fonte) {
        return itemXml("2", valor, "IdentificadorReceitas",
                       {{"codigoReceOrcamentaria", "111202000"},
                        {"atributoSupeFinanceiro", "P"},
                        {"tipoFontRecurso", fonte},
                        {"codigoContContabil", "421110100"}});
    };
    const auto budgetRevenue = [](const QString &element, const QString &valor, const QString &code,
                                  const QString &balco) {
        return itemXml("2", valor, element,
                       {{"codigoReceOrcamentaria", code}, {"tipoFontRecurso", "001"}, {"codigoContContabil", balco}});
    };
    const QString erro = "RELACIONAMENTO DA TABELA VÁZIO OU INCONSISTENTE, Nº SAGRES = 1|INFORME NO MENU LATERAL "
                         "RELACIONAMENTO DAS TABELAS";
    // Account 421110100 yields one IdentificadorReceitas per source: 5.00 from source 1 and 6.00
    // from source 2. 621100000 gives ReceitaArrecadar and 621200000 gives
    // PrevisaoReceitaOrcamentaria. The unmapped code is logged once for each of the two kinds, SEQ
    // 5 and 6, with the host code as ID. The 35.00 debit on 121110100 balances 5+6+7+8+9.
    runCases(
        {
            {"one item per account, code and source; a code without court code is logged per kind",
             revenue("421110100", "5.00", "1112.02.00", 1) + revenue("421110100", "6.00", "1112.02.00", 2)
                 + revenue("621100000", "7.00", "1325.01.00", 1) + revenue("621200000", "8.00", "1112.02.00", 1)
                 + revenue("621200000", "9.00", "1325.01.00", 1) + L(1, "10.03.2014", "121110100", "0", "35.00"),
             generic("1", "0000000000035.00", "P", "121110100")
                 + identificador("0000000000005.00", "001") + identificador("0000000000006.00", "002")
                 + budgetRevenue("ReceitaArrecadar", "0000000000007.00", "", "621100000")
                 + budgetRevenue("PrevisaoReceitaOrcamentaria", "0000000000008.00", "111202000", "621200000")
                 + budgetRevenue("PrevisaoReceitaOrcamentaria", "0000000000009.00", "", "621200000"),
             {"5|RECEITA A ARRECADAR|1325.01.00|" + erro,
              "6|PREVISÃO/ARRECADAÇÃO DA RECEITA ORÇAMENTÁRIA|1325.01.00|" + erro}},
        },
        recdis);
}

TEST(ItemWriters, BudgetAppropriation)
{
    // CDCATEC splits into category, nature, modality and element, so 3.3.90.30.01 gives 3, 3, 90
    // and 30. CDFUNCAO 04 is written 4, while subfunction, program and action keep their text.
    const auto card = [](const char *balco, const char *credi, const char *debit, const char *catec) {
        return std::move(L(1, "10.03.2014", balco, credi, debit)
                             .text("CODLO", "020300")
                             .text("CDCATEC", catec)
                             .text("CDFUNCAO", "04")
                             .text("CDSUBFUNCAO", "122")
                             .text("CDPROGRAMA", "0002")
                             .text("CDPROJATIV", "2001")
                             .set("FONGRUPO", "1"));
    };
    const auto classification = [](const QString &elemento) {
        return Children{{"codigoUnidOrcamentaria", "020300"}, {"codigoFuncao", "4"},  {"codigoSubFuncao", "122"},
                        {"codigoPrograma", "0002"},           {"codigoAcao", "2001"}, {"codigoCateEconomica", "3"},
                        {"codigoNatuDespesa", "3"},           {"codigoModaAplicacao", "90"},
                        {"codigoElemDespesa", elemento},       {"tipoFontRecurso", "001"}};
    };
    // numeroDecreto holds nested gen:numero and gen:ano elements, so its expected value carries
    // their markup and indentation.
    const QString decree = "\n            <gen:numero>%1</gen:numero>\n            <gen:ano>2014</gen:ano>\n";
    // Element 00 is logged with SEQ 7 and the whole CDCATEC as ID. The 5.00 credit is still
    // written, but the 1.00 credit and 1.00 debit net to zero and are only logged. The decree
    // number is the part of NUMEROATO before the slash, padded to six: 12/2013 gives 000012, and
    // 77 gives 000000. The year reads 2014 in both.
    runCases({
        {"element 00 is reported, and written when not zero; a zero row only reported",
         card("622110000", "5.00", "0", "3.3.90.00.00") + card("622110000", "1.00", "1.00", "3.3.91.00.00")
             + card("522120100", "0", "5.00", "3.3.90.30.01").text("NUMEROATO", "12/2013").text("DECRETO_TIPOALT", "1"),
         itemXml("2", "0000000000005.00", "DotacaoOrcamentaria",
                 classification("00") + Children{{"codigoContContabil", "622110000"}})
             + itemXml("1", "0000000000005.00", "AltDotacaoOrcamentaria",
                       Children{{"numeroDecreto", decree.arg("000012")}} + classification("30")
                           + Children{{"tipoAlteOrcamentaria", "1"}, {"codigoContContabil", "522120100"}}),
         {"7|DOTAÇÃO ORÇAMENTÁRIA|3.3.90.00.00|CATEGORIA ECONOMICA INVÁLIDA, O ELEMENTO NÃO PODE SER \"00\"|CONTATE O "
          "SUPORTE PARA CORRIGIR ESSE PROBLEMA, E GERE NOVAMENTE O DIÁRIO/RAZÃO",
          "7|DOTAÇÃO ORÇAMENTÁRIA|3.3.91.00.00|CATEGORIA ECONOMICA INVÁLIDA, O ELEMENTO NÃO PODE SER \"00\"|CONTATE O "
          "SUPORTE PARA CORRIGIR ESSE PROBLEMA, E GERE NOVAMENTE O DIÁRIO/RAZÃO"}},
        {"a decree number without a slash",
         card("522120100", "0", "5.00", "3.3.90.30.01").text("NUMEROATO", "77").text("DECRETO_TIPOALT", "2"),
         itemXml("1", "0000000000005.00", "AltDotacaoOrcamentaria",
                       Children{{"numeroDecreto", decree.arg("000000")}} + classification("30")
                           + Children{{"tipoAlteOrcamentaria", "2"}, {"codigoContContabil", "522120100"}}),
         {}},
    });

    // A function or subfunction code that is no number ends the run; an
    // absent one is no number either. The message says where to correct it.
    const QList<std::pair<JournalLine, QString>> notNumbers = {
        {card("622110000", "5.00", "0", "3.3.90.30.01").text("CDFUNCAO", "4A"),
         "'4A' não é um valor inteiro válido\nLançamento 1, conta 622110000, campo CDFUNCAO."},
        {card("622110000", "5.00", "0", "3.3.90.30.01").set("CDFUNCAO", "NULL"),
         "'' não é um valor inteiro válido\nLançamento 1, conta 622110000, campo CDFUNCAO."},
        {card("522120100", "0", "5.00", "3.3.90.30.01").set("CDSUBFUNCAO", "NULL"),
         "'' não é um valor inteiro válido\nLançamento 1, conta 522120100, campo CDSUBFUNCAO."},
    };
    // Each line runs alone in its own fixture with the default plan. The run must fail without
    // writing, and its last message, compared whole, gives the bad value (empty for NULL), the
    // entry, the account and the field.
    for (const auto &[line, message] : notNumbers) {
        SCOPED_TRACE(message.toStdString());
        EntriesFixture f(line);
        const auto r = f.run(3);
        EXPECT_EQ(r.outcome, RunOutcome::Failed);
        EXPECT_FALSE(r.written);
        ASSERT_FALSE(r.messages.isEmpty());
        EXPECT_EQ(r.messages.last(), message);
    }
}

TEST(ItemWriters, CommitmentStages)
{
    // Stage lines share the unit, the document 123/456 of 2014 and the date 09.03.2014, which is
    // written 2014-03-09; the account picks the stage.
    const auto stage = [](const char *balco, const char *credi, const char *debit) {
        return std::move(L(1, "10.03.2014", balco, credi, debit)
                             .text("CODLO", "020300")
                             .text("NDOC", "123/456")
                             .text("ANO_DOC", "2014")
                             .set("DATA_XML", "'09.03.2014'"));
    };
    const QString unit = "020300";
    // Captures unit by reference. The two payments differ only in value and bank account.
    const auto payment = [&](const QString &valor, const QString &conta) {
        return itemXml("2", valor, "PagamentoEmpenho",
                       {{"codigoUnidOrcamentaria", unit},
                        {"numeroEmpenho", "0123456"},
                        {"numeroDocuPagamento", "000007"},
                        {"tipoFontRecurso", "002"},
                        {"codigoAplicacao", "110"},
                        {"dataPagamento", "2014-03-09"},
                        {"codigoBanco", "001"},
                        {"codigoAgencia", "000012"},
                        {"numeroContBancaria", conta},
                        {"tipoContBancaria", "1"},
                        {"codigoBancCredConta", "000"},
                        {"codigoAgenCredConta", "000000"},
                        {"naContBancCredito", "0"},
                        {"codigoContContabil", "622130400"}});
    };
    // With FORMATO_EMP D the commitment number is NDOC's two parts joined and padded to seven, so
    // 123/456 gives 0123456, which is also the annulment document. The liquidation keeps 123/456
    // as its fiscal document. In the payments ORDPGSEQ 7 gives 000007 and FONGRUPO 2 gives 002.
    // Account 345 or 346 with check digit X gives 00000000345X or 00000000346X, and that
    // difference alone keeps the two payments apart.
    runCases(
        {
            {"issue, annulment, liquidation and two payments that differ in bank account",
             stage("622130100", "1.00", "0") + stage("622130150", "2.00", "0") + stage("622130300", "3.00", "0")
                 + stage("622130400", "4.00", "0").set("ORDPGSEQ", "7").set("FONGRUPO", "2").text("VINGRUPO", "110")
                       .text("BANCO", "1").text("AGENCIA", "12").text("CONTA_XML", "345").text("DVCONTA_XML", "X")
                       .text("CONTA_TIPO", "1")
                 + stage("622130400", "5.00", "0").set("ORDPGSEQ", "7").set("FONGRUPO", "2").text("VINGRUPO", "110")
                       .text("BANCO", "1").text("AGENCIA", "12").text("CONTA_XML", "346").text("DVCONTA_XML", "X")
                       .text("CONTA_TIPO", "1"),
             itemXml("2", "0000000000002.00", "AnulacaoEmpenho",
                           {{"codigoUnidOrcamentaria", unit},
                            {"numeroEmpenho", "0123456"},
                            {"numeroDocuAnulacao", "0123456"},
                            {"dataEmisAnulacao", "2014-03-09"},
                            {"codigoContContabil", "622130150"}})
                 + itemXml("2", "0000000000003.00", "LiquidacaoEmpenho",
                           {{"codigoUnidOrcamentaria", unit},
                            {"numeroEmpenho", "0123456"},
                            {"tipoDocumento", "9"},
                            {"numeroDocuFiscal", "123/456"},
                            {"dataLiquidacao", "2014-03-09"},
                            {"serieDocuFiscal", "0"},
                            {"codigoContContabil", "622130300"}})
                 + payment("0000000000004.00", "00000000345X") + payment("0000000000005.00", "00000000346X")
                 + itemXml("2", "0000000000001.00", "EmissaoEmpenho",
                           {{"codigoUnidOrcamentaria", unit},
                            {"numeroEmpenho", "0123456"},
                            {"codigoContContabil", "622130100"}}),
             {}},
        },
        // The host writes its commitment numbers as "YYY/NNN".
        "UPDATE CADCLI SET FORMATO_EMP = 'D';\n");
}

TEST(ItemWriters, CarriedOverPayablesAndCredits)
{
    // NDOC 55 of 2012 gives commitment 0000055 and the year fields 2012. DATA_XML 08.03.2014 dates
    // cancellation, payment and liquidation, while registration takes DTREF 31.12.2013, written
    // 2013-12-31.
    const auto rp = [](const char *balco, const char *credi) {
        return std::move(L(1, "10.03.2014", balco, credi, "0")
                             .text("CODLO", "020400")
                             .text("NDOC", "55")
                             .text("ANO_DOC", "2012")
                             .set("DATA_XML", "'08.03.2014'")
                             .set("DTREF", "'31.12.2013'"));
    };
    // In the payment, agency 1 pads to 000001, and account 9 with check digit 0 pads to
    // 000000000090. The payment document 7 and the liquidation document 55 stay unpadded, unlike
    // the 000007 of PagamentoEmpenho. The credit payable writes fourteen zeros for the absent
    // creditor.
    runCases({
        {"registration, cancellation, payment and liquidation",
         rp("631100000", "1.00") + rp("631900000", "2.00")
             + rp("632200000", "3.00").set("ORDPGSEQ", "7").text("BANCO", "104").text("AGENCIA", "1").text("CONTA_XML", "9")
                   .text("DVCONTA_XML", "0").text("CONTA_TIPO", "2")
             + rp("631300000", "4.00"),
         itemXml("2", "0000000000001.00", "InscricaoRP",
                 {{"anoEmisEmpenho", "2012"},
                  {"codigoUnidOrcamentaria", "020400"},
                  {"numeroEmpenho", "0000055"},
                  {"dataInscricao", "2013-12-31"},
                  {"codigoContContabil", "631100000"}})
             + itemXml("2", "0000000000002.00", "CancelamentoRP",
                       {{"codigoUnidOrcamentaria", "020400"},
                        {"anoEmisRp", "2012"},
                        {"numeroEmpenho", "0000055"},
                        {"dataCancelamento", "2014-03-08"},
                        {"codigoContContabil", "631900000"}})
             + itemXml("2", "0000000000003.00", "PagamentoRP",
                       {{"codigoUnidOrcamentaria", "020400"},
                        {"anoEmisRp", "2012"},
                        {"numeroEmpenho", "0000055"},
                        {"dataPagamento", "2014-03-08"},
                        {"codigoBanco", "104"},
                        {"codigoAgencia", "000001"},
                        {"numeroContBancaria", "000000000090"},
                        {"tipoContBancaria", "2"},
                        {"naDocuPagamento", "7"},
                        {"codigoBancCredConta", "000"},
                        {"codigoAgenCredConta", "000000"},
                        {"naContBancCredito", "0"},
                        {"codigoContContabil", "632200000"}})
             + itemXml("2", "0000000000004.00", "LiquidacaoRP",
                       {{"codigoUnidOrcamentaria", "020400"},
                        {"anoEmisRp", "2012"},
                        {"numeroEmpenho", "0000055"},
                        {"dataLiquidacao", "2014-03-08"},
                        {"tipoDocumento", "9"},
                        {"numeroDocuLiquidacao", "55"},
                        {"codigoContContabil", "631300000"}}),
         {}},
        // The line's own unit does not count outside classes 5 and 6; no error for the missing creditor.
        {"a credit payable without taxpayer number", rp("218810100", "5.00").set("FORN_IDENT", "NULL"),
         itemXml("2", "0000000000005.00", "CreditosAPagar",
                 {{"codigoUnidOrcamentaria", "020100"},
                  {"numeroEmpenho", "0000055"},
                  {"dataCredito", "2014-03-08"},
                  {"cpfCnpjCredor", "00000000000000"},
                  {"codigoContContabil", "218810100"}}),
         {}},
    });
}

TEST(ItemWriters, TransfersAndCompetence)
{
    const QString solution =
        "INFORME NO MENU LATERAL \"RELACIONAMENTOS\" DAS TABELAS\" ITEM \"RELACIONAMENTO DAS ENTIDADES (UG./UO.)\"";
    // Transfer units pad to six digits, so 10100 gives 010100. Competence lines write commitment
    // 0000000 whatever their NDOC, and unit 020100 rather than their CODLO 020300. The line
    // without ISF is written P and the one marked X is written F. The 5.00 debit on 121110100
    // balances 2.00 plus 3.00. With neither unit, both items carry 000000 and one row is logged,
    // SEQ 18 with the entry number as ID.
    runCases({
        {"units of a transfer, and the competence with its fixed commitment number",
         L(1, "10.03.2014", "351120100", "0", "10.00").text("ORGAORECEBEDOR", "10100")
             + L(1, "10.03.2014", "451120100", "10.00", "0").text("ORGAOCONCESSOR", "020100")
             + L(1, "10.03.2014", "331110100", "0", "2.00").text("NDOC", "9").text("CODLO", "020300")
             + L(1, "10.03.2014", "331110100", "0", "3.00").text("NDOC", "8").text("CODLO", "020300").text("ISF", "X")
             + L(1, "10.03.2014", "121110100", "5.00", "0"),
         generic("2", "0000000000005.00", "P", "121110100")
             + itemXml("1", "0000000000010.00", "UnidOrcamentariaRecebedor",
                       {{"codigoUnidOrcaRecebedora", "010100"}, {"codigoContContabil", "351120100"}})
             + itemXml("2", "0000000000010.00", "UnidOrcamentariaConcesso",
                       {{"codigoUnidOrcaConcessora", "020100"}, {"codigoContContabil", "451120100"}})
             // Grouped by the document too, although it is not written.
             + itemXml("1", "0000000000002.00", "Competencia",
                       {{"codigoUnidOrcamentaria", "020100"},
                        {"numeroEmpenho", "0000000"},
                        {"atributoSupeFinanceiro", "P"},
                        {"codigoContContabil", "331110100"}})
             + itemXml("1", "0000000000003.00", "Competencia",
                       {{"codigoUnidOrcamentaria", "020100"},
                        {"numeroEmpenho", "0000000"},
                        {"atributoSupeFinanceiro", "F"},
                        {"codigoContContabil", "331110100"}}),
         {}},
        {"a transfer without either unit logs once, for the receiving side",
         L(1, "10.03.2014", "351120100", "0", "10.00") + L(1, "10.03.2014", "451120100", "10.00", "0"),
         itemXml("1", "0000000000010.00", "UnidOrcamentariaRecebedor",
                 {{"codigoUnidOrcaRecebedora", "000000"}, {"codigoContContabil", "351120100"}})
             + itemXml("2", "0000000000010.00", "UnidOrcamentariaConcesso",
                       {{"codigoUnidOrcaConcessora", "000000"}, {"codigoContContabil", "451120100"}}),
         {"18|ORGÃO RECEBEDOR|1|UNIDADE ORÇAMENTÁRIA DO RECEBEDOR INVÁLIDA|" + solution}},
    });
}
