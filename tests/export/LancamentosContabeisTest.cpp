#include <gtest/gtest.h>

#include "EntriesFixture.h"

namespace {

const QString Complemento = " COMPLEMENTO DE HISTORICO COMPLEMENTO DE HISTORICO";

using L = JournalLine;

QString header(const QString &seq, const QString &date, const QString &tipoLanc, const QString &tipoMovi,
               const QString &historico, const QString &unidade)
{
    return "  <LancamentoContabil>\n    <numeroRegiOuLancamento>" + seq
           + "</numeroRegiOuLancamento>\n    <dataRegiOuLancamento>" + date
           + "</dataRegiOuLancamento>\n    <tipoLancContabil>" + tipoLanc
           + "</tipoLancContabil>\n    <tipoMoviContabil>" + tipoMovi + "</tipoMoviContabil>\n    "
             "<historicoRegiContabil>"
           + historico + "</historicoRegiContabil>\n    <codigoUnidOrcamentaria>" + unidade
           + "</codigoUnidOrcamentaria>\n";
}

QStringList messagesOf(const QList<ErrorRow> &rows, int seq)
{
    QStringList out;
    for (const ErrorRow &r : rows)
        if (r.seq == seq)
            out << r.id + "|" + r.erro;
    return out;
}

} // namespace

TEST(LancamentosContabeis, AMonthByteForByte)
{
    const QString journal =
        // Entry 10: a bank line and a revenue line.
        L(10, "05.03.2014", "111110200", "0", "1500.00")
            .text("BANCO", "001").text("AGENCIA", "1234").text("DVAGENCIA", "5").text("CONTA_XML", "12345")
            .text("DVCONTA_XML", "6").text("CONTA_TIPO", "1")
            .text("DISCRI", "ARRECADAÇÃO DO IPTU NO MÊS DE MARÇO DE 2014")
        + L(10, "05.03.2014", "421110100", "1500.00", "0")
              .text("CODRE", "1112.02.00").set("FONGRUPO", "1").text("ISF", "P")
              .text("DISCRI", "ARRECADAÇÃO DO IPTU NO MÊS DE MARÇO DE 2014")
        // Entry 11: a reversal of class 1 without description; its budget lines
        // carry their own unit.
        + L(11, "20.03.2014", "622130150", "0", "200.00")
              .set("ESTORNO", "'S'").set("IE", "2").text("DISCRI", "").text("CODLO", "020300").text("UO", "020300")
              .text("NDOC", "77").set("DATA_XML", "'18.03.2014'")
        + L(11, "20.03.2014", "622110000", "200.00", "0")
              .set("ESTORNO", "'S'").set("IE", "2").text("DISCRI", "").text("CODLO", "020300").text("UO", "020300")
              .text("CDCATEC", "3.3.90.30.01").text("CDFUNCAO", "04").text("CDSUBFUNCAO", "122")
              .text("CDPROGRAMA", "0002").text("CDPROJATIV", "2001")
        // Entry 12 cancels out; entry 9 belongs to February.
        + L(12, "21.03.2014", "121110100", "50.00", "0") + L(12, "21.03.2014", "121110100", "0", "50.00")
        + L(9, "28.02.2014", "121110100", "50.00", "0");
    EntriesFixture f(journal, "INSERT INTO RECDIS (FICHA, CODRE, COD_TCE) VALUES (1, '1112.02.00', '11120200');\n");
    const auto r = f.run(3);
    EXPECT_EQ(r.outcome, RunOutcome::WrittenOk) << r.messages.join("\n").toStdString();

    const QString expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<LancamentosContabeis xmlns=\"lan\" xmlns:aux=\"aux\" xmlns:cc=\"cc\" xmlns:gen=\"gen\">\n"
        "  <PrestacaoContas>\n"
        "    <aux:codigoUnidGestora>101</aux:codigoUnidGestora>\n"
        "    <aux:nomeUnidGestora>PREFEITURA</aux:nomeUnidGestora>\n"
        "    <aux:cpfContador>11144477735</aux:cpfContador>\n"
        "    <aux:cpfGestor>52998224725</aux:cpfGestor>\n"
        "    <aux:anoReferencia>2014</aux:anoReferencia>\n"
        "    <aux:mesReferencia>03</aux:mesReferencia>\n"
        "    <aux:versaoXml>0</aux:versaoXml>\n"
        "  </PrestacaoContas>\n"
        + header("00000010", "2014-03-05", "1", "2", "ARRECADACAO DO IPTU NO MES DE MARCO DE 2014", "020100")
        + itemXml("1", "0000000001500.00", "DomicilioBancario",
                  {{"codigoBanco", "001"},
                   {"codigoAgencia", "001234"},
                   {"numeroContBancaria", "000000123456"},
                   {"tipoContBancaria", "1"},
                   {"atributoSupeFinanceiro", "F"},
                   {"codigoContContabil", "111110200"}})
        + itemXml("2", "0000000001500.00", "IdentificadorReceitas",
                  {{"codigoReceOrcamentaria", "11120200"},
                   {"atributoSupeFinanceiro", "P"},
                   {"tipoFontRecurso", "001"},
                   {"codigoContContabil", "421110100"}})
        + "  </LancamentoContabil>\n"
        + header("00000011", "2014-03-20", "2", "1", "HISTÓRICO NÃO INFORMADO" + Complemento, "020300")
        // Codes in text order: "(10)" before "(7)".
        + itemXml("1", "0000000000200.00", "AnulacaoEmpenho",
                  {{"codigoUnidOrcamentaria", "020300"},
                   {"numeroEmpenho", "0000077"},
                   {"numeroDocuAnulacao", "0000077"},
                   {"dataEmisAnulacao", "2014-03-18"},
                   {"codigoContContabil", "622130150"}})
        + itemXml("2", "0000000000200.00", "DotacaoOrcamentaria",
                  {{"codigoUnidOrcamentaria", "020300"},
                   {"codigoFuncao", "4"},
                   {"codigoSubFuncao", "122"},
                   {"codigoPrograma", "0002"},
                   {"codigoAcao", "2001"},
                   {"codigoCateEconomica", "3"},
                   {"codigoNatuDespesa", "3"},
                   {"codigoModaAplicacao", "90"},
                   {"codigoElemDespesa", "30"},
                   {"tipoFontRecurso", "000"},
                   {"codigoContContabil", "622110000"}})
        + "  </LancamentoContabil>\n"
          "</LancamentosContabeis>\n";
    EXPECT_EQ(QString::fromUtf8(r.file).toStdString(), expected.toStdString());
    QString error;
    EXPECT_TRUE(parsesAsXml(r.file, &error)) << error.toStdString();

    // Status rows: the header row closed at once, the items with the number of headers.
    const StatusRow items = r.statusOf("LancamentoContabilItem");
    EXPECT_EQ(items.status, "1");
    EXPECT_EQ(items.registros, "3");
    EXPECT_EQ(items.arquivo, "LancamentosContabeis.xml");
    EXPECT_TRUE(r.errors.isEmpty());

    // The diagnostic trace: one row per item, the commitment number as OBS.
    ASSERT_EQ(r.trace.size(), 4);
    EXPECT_EQ(r.trace[0].sequencia, "10");
    EXPECT_EQ(r.trace[0].balco, "111110200");
    EXPECT_EQ(r.trace[0].tiponaturezalancamento, "1");
    EXPECT_DOUBLE_EQ(r.trace[0].valor, -1500.0);
    EXPECT_EQ(r.trace[0].tipo, "(2)");
    EXPECT_EQ(r.trace[2].obs, "0000077");
    EXPECT_EQ(r.trace[3].obs, "");
}

TEST(LancamentosContabeis, MonthWithoutEntriesWritesNoFile)
{
    EntriesFixture f(L(9, "28.02.2014", "121110100", "50.00", "0"));
    const auto r = f.run(3);
    EXPECT_EQ(r.outcome, RunOutcome::NothingToExport) << r.messages.join("\n").toStdString();
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(QFile::exists(f.outputPath(3, "CadastrosAuxiliares.xml")));
    EXPECT_TRUE(QFile::exists(f.outputPath(3, "EmpenhoseRP.xml")));
    ASSERT_EQ(r.status.size(), 2);
    EXPECT_EQ(r.status[0].element, "LancamentoContabil");
    EXPECT_EQ(r.status[1].element, "LancamentoContabilItem");
    EXPECT_EQ(r.status[1].status, "3");
    EXPECT_TRUE(r.status[1].registros.isEmpty());
}

TEST(LancamentosContabeis, WhichEntriesAreWritten)
{
    struct Case {
        const char *name;
        int month;
        QString journal;
        QStringList entries;
    };
    const QList<Case> cases = {
        {"lines that cancel out per date and account give no entry", 3,
         L(1, "02.03.2014", "121110100", "10.00", "0") + L(1, "02.03.2014", "121110100", "0", "10.00")
             + L(2, "02.03.2014", "121110100", "10.00", "0") + L(2, "02.03.2014", "123110100", "0", "10.00"),
         {"00000002"}},
        {"the cash accounts of one entity are one account", 3,
         L(1, "02.03.2014", "111110100", "10.00", "0") + L(1, "02.03.2014", "11111010002", "0", "10.00")
             + L(2, "02.03.2014", "111110100", "10.00", "0").set("UG", "2")
             + L(2, "02.03.2014", "11111010002", "0", "10.00"),
         {"00000002"}},
        {"closing entries wait for December", 3,
         L(1, "02.03.2014", "121110100", "10.00", "0").set("IE", "40")
             + L(2, "02.03.2014", "121110100", "10.00", "0").set("IE", "31"),
         {"00000002"}},
        {"closing entries in December", 12,
         L(1, "31.12.2014", "121110100", "10.00", "0").set("IE", "40")
             + L(2, "02.12.2014", "121110100", "10.00", "0").set("IE", "3"),
         {"00000001", "00000002"}},
        {"only the entity's entries, only numbered lines", 3,
         L(1, "02.03.2014", "121110100", "10.00", "0").set("UG", "2")
             + L(2, "02.03.2014", "121110100", "10.00", "0").set("SEQ_SAGRES", "NULL")
             + L(3, "31.03.2014", "121110100", "10.00", "0"),
         {"00000003"}},
        {"entries in number order", 3,
         L(30, "01.03.2014", "121110100", "10.00", "0") + L(4, "31.03.2014", "121110100", "10.00", "0")
             + L(100, "15.03.2014", "121110100", "10.00", "0"),
         {"00000004", "00000030", "00000100"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EntriesFixture f(c.journal);
        for (StatementPlan plan : {StatementPlan::Set, StatementPlan::PerEntry}) {
            const auto r = f.run(c.month, plan);
            EXPECT_EQ(r.entries(), c.entries) << r.messages.join("\n").toStdString();
        }
    }
}

TEST(LancamentosContabeis, ItemsSumEveryLineOfTheEntryNumber)
{
    // Outside December the class condition chooses the entries, not the lines:
    // the class-3 line of entry 1 and its line dated in April are summed into
    // the item; the line of the other entity is an item of its own, as the
    // entity is one of the grouping columns.
    const QString journal = L(1, "10.03.2014", "123110100", "100.00", "0").set("IE", "20")
                            + L(1, "10.03.2014", "123110100", "0.50", "0").set("IE", "40")
                            + L(1, "02.04.2014", "123110100", "0.25", "0")
                            + L(1, "10.03.2014", "123110100", "1.00", "0").set("UG", "2")
                            + L(1, "10.03.2014", "121110100", "0", "101.75");
    EntriesFixture f(journal);
    for (StatementPlan plan : {StatementPlan::Set, StatementPlan::PerEntry}) {
        const auto r = f.run(3, plan);
        EXPECT_EQ(r.items("00000001").toStdString(),
                  (itemXml("1", "0000000000101.75", "ContaGenerica",
                           {{"atributoSupeFinanceiro", "P"}, {"codigoContContabil", "121110100"}})
                   + itemXml("2", "0000000000100.75", "ContaGenerica",
                             {{"atributoSupeFinanceiro", "P"}, {"codigoContContabil", "123110100"}})
                   + itemXml("2", "0000000000001.00", "ContaGenerica",
                             {{"atributoSupeFinanceiro", "P"}, {"codigoContContabil", "123110100"}}))
                      .toStdString());
        EXPECT_NE(r.entry("00000001").indexOf("<tipoMoviContabil>2</tipoMoviContabil>"), -1);
    }
}

TEST(LancamentosContabeis, HistoryOfTheEntry)
{
    const QString c39 = QString("A").repeated(39);
    const QString c40 = QString("B").repeated(40);
    struct Case {
        QString discri;
        QString historico;
    };
    const QList<Case> cases = {
        {c39, c39 + Complemento},
        {c40, c40},
        {"", "HISTÓRICO NÃO INFORMADO" + Complemento},
        {"   ", "HISTÓRICO NÃO INFORMADO" + Complemento},
        // A description the cleaning empties is still the entry's own; the
        // text rule takes the complement's leading space away.
        {"-- ´`", Complemento.trimmed()},
        // Only the first 150 characters count; line breaks go before the cleaning.
        {"Pagto. d'água - São João\r\n" + QString("x").repeated(200),
         "PAGTO. D AGUA  SAO JOAO" + QString("X").repeated(150 - 26)},
    };
    QString journal;
    for (int i = 0; i < cases.size(); ++i)
        journal += L(i + 1, "10.03.2014", "121110100", "10.00", "0").text("DISCRI", cases[i].discri);
    // Lines of one entry with different descriptions: the first one written.
    journal += L(9, "10.03.2014", "121110100", "10.00", "0").set("DISCRI", "NULL")
               + L(9, "10.03.2014", "123110100", "10.00", "0").text("DISCRI", "SEGUNDA DESCRICAO")
               + L(9, "10.03.2014", "123110100", "10.00", "0").text("DISCRI", "PRIMEIRA DESCRICAO");
    EntriesFixture f(journal);
    const auto r = f.run(3);
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const QString e = r.entry(QString("%1").arg(i + 1, 8, 10, QChar('0')));
        EXPECT_NE(e.indexOf("<historicoRegiContabil>" + cases[i].historico + "</historicoRegiContabil>"), -1)
            << e.toStdString();
    }
    EXPECT_NE(r.entry("00000009").indexOf("<historicoRegiContabil>PRIMEIRA DESCRICAO" + Complemento), -1);
}

TEST(LancamentosContabeis, EntriesOfSeveralHeadersAreWrittenAsTheyAreAndLogged)
{
    // The reversal flag differs between the lines of entry 5, and the budget
    // line carries a unit of its own: three headers, each with every item.
    const QString journal = L(5, "10.03.2014", "121110100", "10.00", "0")
                            + L(5, "10.03.2014", "123110100", "0", "10.00").set("ESTORNO", "'S'")
                            + L(5, "10.03.2014", "622110000", "3.00", "0").text("CODLO", "020300")
                                  .text("CDCATEC", "3.3.90.30.01").text("CDFUNCAO", "4").text("CDSUBFUNCAO", "122")
                            + L(6, "10.03.2014", "121110100", "10.00", "0");
    EntriesFixture f(journal);
    for (StatementPlan plan : {StatementPlan::Set, StatementPlan::PerEntry}) {
        const auto r = f.run(3, plan);
        EXPECT_EQ(r.entries(), QStringList({"00000005", "00000005", "00000005", "00000006"}));
        EXPECT_EQ(r.body.count("<cc:DotacaoOrcamentaria>"), 3);
        EXPECT_EQ(r.body.count("<cc:ContaGenerica>"), 7);
        EXPECT_EQ(r.statusOf("LancamentoContabilItem").registros, "4");
        EXPECT_EQ(r.statusOf("LancamentoContabilItem").status, "0");
        ASSERT_EQ(r.errors.size(), 1);
        EXPECT_EQ(r.errors[0].seq, 23);
        EXPECT_EQ(r.errors[0].tipo, "LANÇAMENTO CONTÁBIL");
        EXPECT_EQ(r.errors[0].id, "5");
        EXPECT_EQ(r.errors[0].erro,
                  "LANÇAMENTO GERADO 3 VEZES: SUAS LINHAS DIFEREM EM ESTORNO, DATA, CLASSE OU UNIDADE, Nº SAGRES = 5");
        EXPECT_EQ(r.errors[0].solucao.toStdString(), "CORRIJA NO MODULO \"DIÁRIO RAZÃO\", Nº SAGRES = 5: TODAS AS LINHAS DO "
                                       "LANÇAMENTO DEVEM TER O MESMO ESTORNO, DATA, CLASSE E UNIDADE");
        // Three headers of the same number, in the order of their columns.
        const QStringList units = {"<tipoLancContabil>1</tipoLancContabil>", "<tipoLancContabil>1</tipoLancContabil>",
                                   "<tipoLancContabil>2</tipoLancContabil>"};
        qsizetype at = 0;
        for (const QString &u : units) {
            at = r.body.indexOf(u, at);
            EXPECT_GE(at, 0) << u.toStdString();
            ++at;
        }
    }
}

// Outside December an entry of class 2 that also has a class-3 line of a kind
// none of its other lines has is sent without that line; the entry and the
// line are logged so that the user can split the entry. December sends both.
TEST(LancamentosContabeis, AClassThreeLineOfItsOwnKindLeftOutOfAnEntryIsLogged)
{
    const QString journal = L(7, "10.03.2014", "121110100", "10.00", "0").set("IE", "20")
                            + L(7, "10.03.2014", "622110000", "0", "10.00").set("IE", "40")
                                  .text("CDCATEC", "3.3.90.30.01").text("CDFUNCAO", "4").text("CDSUBFUNCAO", "122")
                            + L(8, "11.03.2014", "121110100", "5.00", "0").set("IE", "20")
                            + L(8, "11.03.2014", "399900000", "0", "5.00").set("IE", "40");
    EntriesFixture f(journal);
    for (StatementPlan plan : {StatementPlan::Set, StatementPlan::PerEntry}) {
        SCOPED_TRACE(plan == StatementPlan::Set ? "set" : "per-entry");
        auto r = f.run(3, plan);
        EXPECT_EQ(r.entries(), QStringList({"00000007", "00000008"}));
        EXPECT_EQ(r.body.count("<cc:DotacaoOrcamentaria>"), 0);
        EXPECT_EQ(messagesOf(r.errors, 24),
                  QStringList({"7|LINHA DE CLASSE 3 FORA DO ARQUIVO: SÓ DEZEMBRO ENVIA ESSA CLASSE, E O LANÇAMENTO "
                               "SEGUE SEM ELA, Nº SAGRES = 7 CONTA = 622110000 TIPO DE CONTA CORRENTE (7)"}));
        EXPECT_EQ(r.outcome, RunOutcome::WrittenWithErrors);
        // Entry 8's class-3 line shares its kind with a line of class 2: it is
        // summed into the items and nothing is left out.
        EXPECT_EQ(r.body.count("<codigoContContabil>399900000</codigoContContabil>"), 1);

        r = f.run(12, plan);
        EXPECT_TRUE(messagesOf(r.errors, 24).isEmpty());
    }
}

TEST(LancamentosContabeis, AccountsWithoutKindAreGenericAndUnknownKindsAreLogged)
{
    const QString journal = L(1, "10.03.2014", "399900000", "10.00", "0")
                            + L(1, "10.03.2014", "399900001", "20.00", "0")
                            + L(1, "10.03.2014", "121110100", "0", "40.00")
                            + L(1, "10.03.2014", "399900002", "10.00", "0")
                            + L(2, "11.03.2014", "399900002", "5.00", "0")
                            + L(2, "11.03.2014", "399900003", "0", "5.00");
    EntriesFixture f(journal);
    for (StatementPlan plan : {StatementPlan::Set, StatementPlan::PerEntry}) {
        const auto r = f.run(3, plan);
        // The lines of the accounts without kind reach the file as generic
        // items, grouped with the account that says "(0)".
        EXPECT_EQ(r.items("00000001").toStdString(),
                  (itemXml("1", "0000000000040.00", "ContaGenerica",
                           {{"atributoSupeFinanceiro", "P"}, {"codigoContContabil", "121110100"}})
                   + itemXml("2", "0000000000010.00", "ContaGenerica",
                             {{"atributoSupeFinanceiro", "P"}, {"codigoContContabil", "399900000"}})
                   + itemXml("2", "0000000000020.00", "ContaGenerica",
                             {{"atributoSupeFinanceiro", "P"}, {"codigoContContabil", "399900001"}}))
                      .toStdString());
        // Unknown kinds: no item, one error per account, naming the first entry.
        EXPECT_EQ(r.items("00000002"), "");
        EXPECT_FALSE(r.entry("00000002").isEmpty());
        EXPECT_EQ(messagesOf(r.errors, 22),
                  QStringList({"399900002|TIPO DE CONTA CORRENTE \"(22)\" DESCONHECIDO, LINHAS FORA DO ARQUIVO, Nº "
                               "SAGRES = 1 CONTA = 399900002",
                               "399900003|TIPO DE CONTA CORRENTE \"GENE\" DESCONHECIDO, LINHAS FORA DO ARQUIVO, Nº "
                               "SAGRES = 2 CONTA = 399900003"}));
        ASSERT_FALSE(r.errors.isEmpty());
        EXPECT_EQ(r.errors[0].solucao, "CORRIJA O TIPO DE CONTA CORRENTE (ESPECIFIC) DA CONTA 399900002 NO PLANO DE "
                                       "CONTAS DO TCE: INFORME UM CÓDIGO DE (0) A (21) E GERE NOVAMENTE O DIÁRIO");
        EXPECT_EQ(r.statusOf("LancamentoContabilItem").status, "0");
        EXPECT_EQ(r.outcome, RunOutcome::WrittenWithErrors);
    }
}

TEST(LancamentosContabeis, APlanStateWithoutGroupingEndsTheRunBeforeTheFile)
{
    EntriesFixture f(L(1, "10.03.2014", "121110100", "10.00", "0"));
    // The Roraima client follows the standard chart, whose answers carry no grouping.
    TestDatabase::exec(f.host.pcaspDb, "INSERT INTO ESTADOS_PCASP VALUES ('RR', 'N', 'N', 'S', '2014');");
    const auto r = f.run(3);
    EXPECT_EQ(r.outcome, RunOutcome::Failed);
    EXPECT_FALSE(r.written);
    ASSERT_FALSE(r.messages.isEmpty());
    EXPECT_EQ(r.messages.last(),
              "O plano de contas PCASP do estado \"SP\" não informa as colunas dos itens de conta corrente (tipo 21) "
              "do arquivo LancamentosContabeis.xml, que não pode ser gerado.\r\rVerifique na base TCE_PCASP.FDB a "
              "linha do estado \"RR\" na tabela ESTADOS_PCASP (UTILIZA_PLANO_PADRAO).");
    // Nothing of this file was started.
    for (const StatusRow &row : r.status)
        EXPECT_FALSE(row.element.startsWith("LancamentoContabil")) << row.element.toStdString();
    // The month's files stand or fall together: the first one, complete, is not left alone.
    EXPECT_FALSE(QFile::exists(f.outputPath(3, "CadastrosAuxiliares.xml")));
}

TEST(LancamentosContabeis, ConditionOfTheFileAcrossRuns)
{
    // Month 3 has a creditor without taxpayer number, month 4 nothing wrong.
    const QString journal = L(1, "10.03.2014", "213110100", "10.00", "0") + L(1, "10.03.2014", "121110100", "0", "10.00")
                            + L(2, "10.04.2014", "121110100", "10.00", "0");
    EntriesFixture f(journal);
    ExportRun run(*f.dm, f.dialogs);
    run.setAccountingEntriesWriter(writeLancamentosContabeis);
    EXPECT_EQ(run.run(f.options(3, "1", "PREFEITURA")), RunOutcome::WrittenWithErrors);
    EXPECT_EQ(run.status().rows().last().status, "0");
    EXPECT_EQ(run.run(f.options(4, "1", "PREFEITURA")), RunOutcome::WrittenOk);
    EXPECT_EQ(run.status().rows().last().status, "1");
}

TEST(LancamentosContabeis, StopRequestTakesEffectAfterTheFile)
{
    QString journal;
    for (int i = 1; i <= 5; ++i)
        journal += L(i, "10.03.2014", "121110100", "10.00", "0");
    EntriesFixture f(journal);
    struct StopAtSecondEntry : ExportObserver {
        ExportRun *run = nullptr;
        void stepProgress(int position, int total) override
        {
            if (total == 5 && position == 2)
                run->requestStop();
        }
    } observer;
    ExportRun run(*f.dm, f.dialogs, &observer);
    observer.run = &run;
    run.setAccountingEntriesWriter(writeLancamentosContabeis);
    EXPECT_EQ(run.run(f.options(3, "1", "PREFEITURA")), RunOutcome::Stopped);
    // The entries file was finished; the commitments file never starts, and
    // a stopped run leaves none of the month's files.
    for (const QString &name : ExportRun::fileNames())
        EXPECT_FALSE(QFile::exists(f.outputPath(3, name))) << name.toStdString();
    EXPECT_EQ(run.status().rows().last().element, "LancamentoContabilItem");
    EXPECT_EQ(run.status().rows().last().status, "1");
}
