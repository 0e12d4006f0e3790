/*
 * Tests the writers that export commitments (Empenho) and their withholdings (Retencao) for a
 * month. Each test builds SQL seed text from Commitment rows and insertRow statements and hands it
 * to CommitmentsFixture. Court tables are registered with courtTables, and the export runs through
 * runAll, or through run with a chosen set of writers. The test then checks the written body or
 * file, the status rows and the logged errors. elementsOf and childOf pull elements out of the XML
 * by tag name, and commitmentNumbered uses them to find one commitment by its seven-digit number.
 */
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "CommitmentsFixture.h"
#include "export/registers/SupplierWriters.h"
#include "validate/Validator.h"

namespace {

// A commitment of March on card 1 to creditor 10, with the values a test
// does not care about filled in.
struct Commitment {
    // Key of the DESPES row. Every commitment in one seed needs its own pkemp, since SUBORD and
    // RECEIT rows and reinforcements (pkempa) point at it.
    int pkemp = 1;
    // Commitment number, written as numeroEmpenho padded to seven digits: "15" becomes 0000015.
    // Tests give each case its own nempg so it can be found again in the body.
    QString nempg = QStringLiteral("15");
    int ficha = 1;
    // Creditor code. Per the tests' own comments, creditor 10 holds a CNPJ and creditor 11 has no
    // taxpayer number.
    int codif = 10;
    // Nature parts. Sent as codigoCateEconomica, codigoNatuDespesa, codigoModaAplicacao and
    // codigoElemDespesa, and elemento with desdobro also builds codigoSubeDespesa: 30 and 07 give
    // 30007.
    QString categoria = QStringLiteral("3"), grupo = QStringLiteral("3"), modalidade = QStringLiteral("90"),
            elemento = QStringLiteral("30"), desdobro = QStringLiteral("01");
    // Null by default. When set, a TABCATEC row can map it to a court code, and that code decides
    // the sub-element: 3.3.90.36.123 gives 36123 unchecked.
    QVariant catec;
    // Bidding modality text. PREGÃO PRESENCIAL is sent as tipoModaLicitacao 0.
    QVariant licit = QStringLiteral("PREGÃO PRESENCIAL");
    // Process as number/year: 123/14 is sent as gen:numero 000123 and gen:ano 2014.
    QVariant proclic = QStringLiteral("123/14");
    // Commitment kind. The tests expect OR and AD as tipoEmpenho 1, ES and RD as 2, GL as 3, and
    // EX or null as an empty element.
    QVariant tpem = QStringLiteral("OR");
    // Dotted day.month.year literal. 10.03.2014 places the commitment in March, the month
    // runAll(3) selects, and is written as 2014-03-10.
    QString datae = QStringLiteral("10.03.2014");
    // Amount as quoted SQL text. 100 is written as 0000000000100.00. A commitment with 0 is left
    // out.
    QString vadem = QStringLiteral("100");
    // History, sent uppercased without accents. With this default text no complement is expected,
    // unlike the short texts in the description test.
    QVariant produ = QStringLiteral("AQUISICAO DE MATERIAL DE EXPEDIENTE PARA A SECRETARIA DE ADMINISTRACAO");
    // Together with vincodigo this must be a registered pair. Changing vincodigo to 0002 leaves
    // the commitment out, and the value here is also checked as codigoAplicacao against the court
    // table.
    QString vingrupo = QStringLiteral("100");
    QString vincodigo = QStringLiteral("0001");
    // N for an ordinary commitment. S together with pkempa makes a reinforcement, which is sent
    // under the number of the commitment it reinforces.
    QVariant reforco = QStringLiteral("N");
    QVariant pkempa;

    // The amount quoted: the server reads its text exactly.
    QString sql() const
    {
        // One INSERT into DESPES per call. Tests concatenate these into a single seed, so every
        // field a test changes must be set before sql() is called.
        return insertRow("DESPES", {{"PKEMP", pkemp}, {"PKEMPA", pkempa}, {"REFORCO", reforco}, {"NEMPG", nempg},
                                    {"FICHA", ficha}, {"CODIF", codif}, {"CATEGORIA", categoria}, {"GRUPO", grupo},
                                    {"MODALIDADE", modalidade}, {"ELEMENTO", elemento}, {"DESDOBRO", desdobro},
                                    {"CATEC", catec}, {"LICIT", licit}, {"PROCLIC", proclic}, {"TPEM", tpem},
                                    {"DATAE", datae}, {"VADEM", vadem}, {"PRODU", produ},
                                    {"VINGRUPO", vingrupo}, {"VINCODIGO", vincodigo}});
    }
};

// The Empenho element whose numeroEmpenho is number (seven digits).
QString commitmentNumbered(const QString &body, const QString &number)
{
    // Scans the Empenho elements in document order and returns the first whose numeroEmpenho child
    // equals number exactly, so the number must already carry its leading zeros.
    for (const QString &e : elementsOf(body, QStringLiteral("Empenho")))
        if (childOf(e, QStringLiteral("numeroEmpenho")) == number)
            return e;
    // Empty when no element matches. Callers either assert non-empty or compare its children
    // against expectations.
    return QString();
}

QString seven(const QString &nempg)
{
    // Pads on the left with zeros to seven characters, so "15" becomes "0000015". Longer input is
    // returned as is, not cut.
    return nempg.rightJustified(7, QLatin1Char('0'));
}

// Checks the whole March file byte for byte, including the header block, every Empenho child in
// its order and one merged Retencao row.
TEST(CommitmentWriters, FileOfTheMonthHasTheFrameAndEveryChildInOrder)
{
    Commitment c;
    // The TABCATEC row maps this code to 3.3.90.30.007, and with the court pair 30/007 registered
    // the sub-element goes out as 30007.
    c.catec = QStringLiteral("3.3.90.30.07");
    c.desdobro = QStringLiteral("07");
    // Padded to 13 integer digits and two decimals: 1234.5 becomes 0000000001234.50.
    c.vadem = QStringLiteral("1234.5");
    // Expected uppercased without accents and followed by the complement text, as the expected
    // historicoEmpenho shows.
    c.produ = QStringLiteral("Aquisição de material de limpeza");
    // Two March withholdings on card 101, 61.73 and 0.02, are expected as one Retencao of 61.75.
    // Revenue code 1113.05.01 is expected as tipoRetencao 1, and the ORDPGSEQ of order 7 as
    // numeroDocuPagamento 000012.
    CommitmentsFixture f(
        c.sql() + insertRow("TABCATEC", {{"CATEC", "3.3.90.30.07"}, {"COD_TCE", "3.3.90.30.007"}})
        + insertRow("RECDIS", {{"FICHA", 101}, {"EMPRESA", 1}, {"CODRE", "1113.05.01"}})
        + insertRow("ORDPAG", {{"ORDPG", 7}, {"ORDPGSEQ", 12}, {"EMPRESA", 1}})
        + insertRow("SUBORD", {{"ORDPG", 7}, {"PKEMP", 1}, {"NUMSUB", 1}})
        + withheldRevenues({{1, 1, 101, 61.73, "20.03.2014"}, {1, 1, 101, 0.02, "21.03.2014"}}));
    // Registers the court tables this run checks against: element/sub-element pairs, resource
    // sources and application codes. Without this call nothing is checked, as the court-table test
    // shows.
    f.courtTables({{"30", "007"}}, {"001"}, {"100"});
    const auto r = f.runAll(3);
    // On failure the message shows the dialog texts the run produced.
    ASSERT_EQ(r.outcome, RunOutcome::WrittenOk) << f.dialogs.texts().join('\n').toStdString();
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<EmpenhoseRP xmlns=\"emp\" xmlns:gen=\"gen\" xmlns:aux=\"aux\">\n"
                                "  <PrestacaoContas>\n"
                                "    <aux:codigoUnidGestora>101</aux:codigoUnidGestora>\n"
                                "    <aux:nomeUnidGestora>PREFEITURA</aux:nomeUnidGestora>\n"
                                "    <aux:cpfContador>11144477735</aux:cpfContador>\n"
                                "    <aux:cpfGestor>52998224725</aux:cpfGestor>\n"
                                "    <aux:anoReferencia>2014</aux:anoReferencia>\n"
                                "    <aux:mesReferencia>03</aux:mesReferencia>\n"
                                "    <aux:versaoXml>0</aux:versaoXml>\n"
                                "  </PrestacaoContas>\n"
                                "  <Empenho>\n"
                                "    <codigoUnidOrcamentaria>020100</codigoUnidOrcamentaria>\n"
                                "    <codigoFuncao>4</codigoFuncao>\n"
                                "    <codigoSubFuncao>122</codigoSubFuncao>\n"
                                "    <codigoPrograma>0001</codigoPrograma>\n"
                                "    <codigoAcao>2001</codigoAcao>\n"
                                "    <codigoCateEconomica>3</codigoCateEconomica>\n"
                                "    <codigoNatuDespesa>3</codigoNatuDespesa>\n"
                                "    <codigoModaAplicacao>90</codigoModaAplicacao>\n"
                                "    <codigoElemDespesa>30</codigoElemDespesa>\n"
                                "    <tipoFontRecurso>001</tipoFontRecurso>\n"
                                "    <codigoSubeDespesa>30007</codigoSubeDespesa>\n"
                                "    <anoEmisEmpenho>2014</anoEmisEmpenho>\n"
                                "    <numeroEmpenho>0000015</numeroEmpenho>\n"
                                "    <dataEmisEmpenho>2014-03-10</dataEmisEmpenho>\n"
                                "    <tipoModaLicitacao>0</tipoModaLicitacao>\n"
                                "    <naProcLicitatorio>\n"
                                "      <gen:numero>000123</gen:numero>\n"
                                "      <gen:ano>2014</gen:ano>\n"
                                "    </naProcLicitatorio>\n"
                                "    <historicoEmpenho>AQUISICAO DE MATERIAL DE LIMPEZA TEXTO COMPLEMENTAR DO EMPENHO "
                                "DE DESPESA DA ENTIDADE</historicoEmpenho>\n"
                                "    <cpfOrdeDespesa>52998224725</cpfOrdeDespesa>\n"
                                "    <cpfCnpjCredor>11222333000181</cpfCnpjCredor>\n"
                                "    <codigoAplicacao>100</codigoAplicacao>\n"
                                "    <tipoEmpenho>1</tipoEmpenho>\n"
                                "    <valorEmpenho>0000000001234.50</valorEmpenho>\n"
                                "  </Empenho>\n"
                                "  <Retencao>\n"
                                "    <codigoUnidOrcamentaria>020100</codigoUnidOrcamentaria>\n"
                                "    <numeroEmpenho>0000015</numeroEmpenho>\n"
                                "    <numeroDocuPagamento>000012</numeroDocuPagamento>\n"
                                "    <tipoRetencao>1</tipoRetencao>\n"
                                "    <valorRetencao>0000000000061.75</valorRetencao>\n"
                                "  </Retencao>\n"
                                "</EmpenhoseRP>\n";
    // Comparing std::string lets gtest show a readable line diff when the file differs.
    EXPECT_EQ(r.file.toStdString(), expected.toStdString());
    QString error;
    EXPECT_TRUE(parsesAsXml(r.file, &error)) << error.toStdString();
    EXPECT_TRUE(r.errors.isEmpty());

    // The four writers report in the file's status rows, in their order.
    ASSERT_EQ(r.status.size(), 4);
    const QStringList names = {"Empenho", "Retencao", "RestosApagar", "RetencaoRP"};
    // The two writers that produced rows are expected to report 1, and the two with nothing this
    // month to report 3.
    const QStringList statuses = {"1", "1", "3", "3"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.status.at(i).element, names.at(i));
        EXPECT_EQ(r.status.at(i).status, statuses.at(i)) << names.at(i).toStdString();
    }
    EXPECT_EQ(r.status.at(0).registros, QStringLiteral("1"));
    EXPECT_EQ(r.status.at(0).arquivo, QStringLiteral("EmpenhoseRP.xml"));
}

// Only commitments of March, with an amount, on a budget card of entity 1 and with a registered
// pair reach the file.
TEST(CommitmentWriters, SelectsTheMonthsOrdinaryCommitmentsOfTheEntity)
{
    // 20 is sent; 21 reinforces it and is sent under its number; the others
    // are left out for the reason named.
    QString seed;
    // Starts from the default commitment, lets change alter it, then appends its INSERT, so each
    // case differs from the default only in the fields named.
    auto add = [&](int pkemp, const QString &nempg, auto change) {
        Commitment c;
        c.pkemp = pkemp;
        c.nempg = nempg;
        change(c);
        seed += c.sql();
    };
    add(1, "20", [](Commitment &) {});
    // Reinforces pkemp 1 (number 20). The test expects it as a second Empenho numbered 0000020,
    // dated 2014-03-25 and worth 50.00.
    add(2, "21", [](Commitment &c) {
        c.reforco = QStringLiteral("S");
        c.pkempa = 1;
        c.datae = QStringLiteral("25.03.2014");
        c.vadem = QStringLiteral("50");
    });
    add(3, "30", [](Commitment &c) { c.datae = QStringLiteral("28.02.2014"); });   // other month
    add(4, "31", [](Commitment &c) { c.vadem = QStringLiteral("0"); });            // no amount
    add(5, "32", [](Commitment &c) { c.ficha = 3; });                              // extra-budget card
    add(6, "33", [](Commitment &c) { c.vincodigo = QStringLiteral("0002"); });     // pair not registered
    add(7, "34", [](Commitment &c) { c.ficha = 9; });                              // card of entity 2
    // Creates entity 2 and puts card 9 under it, so commitment 34 belongs to another entity and is
    // left out.
    seed += insertRow("TABEMPRESA", {{"EMPRESA", 2}, {"NOME", "CAMARA"}, {"TIPO", 2}, {"CODAUDESP", 102}})
            + insertRow("DESDIS", {{"FICHA", 9}, {"EMPRESA", 2}, {"CODLO", "010100"}, {"EXTRA", "N"}});
    CommitmentsFixture f(seed);
    const auto r = f.runAll(3);
    const QStringList found = elementsOf(r.body, QStringLiteral("Empenho"));
    // Only commitments 20 and 21 are expected, with 21 written under 20's number.
    ASSERT_EQ(found.size(), 2) << r.body.toStdString();
    EXPECT_EQ(childOf(found.at(0), "numeroEmpenho"), QStringLiteral("0000020"));
    EXPECT_EQ(childOf(found.at(0), "valorEmpenho"), QStringLiteral("0000000000100.00"));
    EXPECT_EQ(childOf(found.at(1), "numeroEmpenho"), QStringLiteral("0000020"));
    EXPECT_EQ(childOf(found.at(1), "dataEmisEmpenho"), QStringLiteral("2014-03-25"));
    EXPECT_EQ(childOf(found.at(1), "valorEmpenho"), QStringLiteral("0000000000050.00"));
    // registros counts written Empenho elements, so the reinforcement counts too.
    EXPECT_EQ(r.statusOf(QStringLiteral("Empenho")).registros, QStringLiteral("2"));
}

// Checks how the modality text and the process text become tipoModaLicitacao, gen:numero and
// gen:ano, and which process numbers are logged.
TEST(CommitmentWriters, ProcessNumberYearAndModality)
{
    struct Case {
        const char *licit;
        QVariant proclic;
        const char *modalidade, *numero, *ano;
        // Only the one number past the 32-bit integer range under a bidding modality sets this.
        bool logged = false;
    };
    // A two-digit year becomes 20xx or 19xx (14 gives 2014, 98 gives 1998). A missing year gives
    // the commitment's 2014. Modality 9 sends number 000000 but keeps the year.
    const QList<Case> cases = {
        {"PREGÃO PRESENCIAL", "123/14", "0", "000123", "2014"},
        {"CONCORRÊNCIA PÚBLICA", "0045/2013", "1", "000045", "2013"},
        {"TOMADA DE PREÇOS", "77", "2", "000077", "2014"},
        {"CONVITE", QVariant(), "3", "000000", "2014"},
        {"CONCURSO", "5/98", "4", "000005", "1998"},
        {"LEILÃO", "1234567/14", "5", "034567", "2014"},
        {"DISPENSA DE LICITACAO", "123/14", "9", "000000", "2014"},
        {"INEXIGIBILIDADE", "55/13", "9", "000000", "2013"},
        {"pregão eletrônico", "8/14", "9", "000000", "2014"},
        {"CONVITE", "12/", "3", "000012", "2014"},
        {"CONVITE", "/0", "3", "000000", "200"},
        // Beyond a 32-bit integer the number cannot be sent: logged, sent as none.
        {"PREGÃO", "2147483647", "0", "2147483647", "2014"},
        {"PREGÃO", "2147483648", "0", "000000", "2014", true},
        {"OUTROS", "99999999999", "9", "000000", "2014"},
    };
    // Case i becomes commitment 100+i, so each case is found by its own number.
    QString seed;
    for (int i = 0; i < cases.size(); ++i) {
        Commitment c;
        c.pkemp = i + 1;
        c.nempg = QString::number(100 + i);
        c.licit = QString::fromUtf8(cases.at(i).licit);
        c.proclic = cases.at(i).proclic;
        seed += c.sql();
    }
    CommitmentsFixture f(seed);
    const auto r = f.runAll(3);
    QStringList logged;
    // Each error row is flattened to id|erro for lookup.
    for (const ErrorRow &e : r.errors)
        logged << e.id + "|" + e.erro;
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        const QString nempg = QString::number(100 + i);
        const QString e = commitmentNumbered(r.body, seven(nempg));
        ASSERT_FALSE(e.isEmpty()) << c.licit;
        EXPECT_EQ(childOf(e, "tipoModaLicitacao"), QLatin1String(c.modalidade)) << c.licit;
        EXPECT_EQ(childOf(e, "gen:numero"), QLatin1String(c.numero)) << c.licit << " " << c.proclic.toString().toStdString();
        EXPECT_EQ(childOf(e, "gen:ano"), QLatin1String(c.ano)) << c.licit << " " << c.proclic.toString().toStdString();
        // The expected log line carries the commitment number as id and the raw process text in
        // brackets.
        const QString line = nempg + "|NÚMERO DO PROCESSO LICITATÓRIO INVÁLIDO - [" + c.proclic.toString()
                             + "] NA ENTIDADE  1";
        // Checks both ways: the logged case must appear and no other case may.
        EXPECT_EQ(logged.contains(line), c.logged) << line.toStdString();
    }
    // The test expects status 0 for Empenho in this run, where one row was logged.
    EXPECT_EQ(r.statusOf(QStringLiteral("Empenho")).status, QStringLiteral("0"));
}

// Checks the creditor number sent for each nature and creditor, and when a missing number is
// logged.
TEST(CommitmentWriters, CreditorNumberAndItsCheck)
{
    struct Case {
        const char *nature; // categoria.grupo.elemento
        int codif;
        const char *credor;
        bool logged;
    };
    // Creditor 10 holds a CNPJ (type 2); 11 has no taxpayer number (type 3).
    const QList<Case> cases = {
        {"3.1.11", 11, "00000000000000", false}, // salary: no creditor and no check
        {"3.1.92", 11, "00000000000000", false},
        {"3.3.18", 11, "00000000000000", false}, // allowance to a person
        {"3.3.48", 10, "00000000000000", false},
        {"3.3.30", 11, "00000000000000", true},  // type 3 and no number
        {"3.3.30", 10, "11222333000181", false},
        {"3.1.13", 10, "11222333000181", false}, // element 13 is not in the personnel list
        {"4.4.52", 11, "00000000000000", true},
    };
    QString seed;
    for (int i = 0; i < cases.size(); ++i) {
        // Splits categoria.grupo.elemento, so 3.1.11 gives categoria 3, grupo 1 and elemento 11.
        const QStringList n = QString::fromLatin1(cases.at(i).nature).split('.');
        Commitment c;
        c.pkemp = i + 1;
        c.nempg = QString::number(200 + i);
        c.categoria = n.at(0);
        c.grupo = n.at(1);
        c.elemento = n.at(2);
        c.codif = cases.at(i).codif;
        seed += c.sql();
    }
    // A third creditor of type 1 with its number stored as typed.
    seed += insertRow("DESFOR", {{"CODIF", 12}, {"INSMF", "529.982.247-25"}, {"AUDESP_NUMERO", "529.982.247-25"},
                                 {"AUDESP_TIPO", "1"}, {"NOME", "JOSE"}});
    Commitment typed;
    typed.pkemp = 99;
    typed.nempg = QStringLiteral("299");
    typed.codif = 12;
    seed += typed.sql();
    CommitmentsFixture f(seed);
    const auto r = f.runAll(3);
    for (int i = 0; i < cases.size(); ++i) {
        const QString e = commitmentNumbered(r.body, seven(QString::number(200 + i)));
        EXPECT_EQ(childOf(e, "cpfCnpjCredor"), QLatin1String(cases.at(i).credor)) << cases.at(i).nature;
    }
    // Commitment 299 uses creditor 12 with every other field left at its default.
    EXPECT_EQ(childOf(commitmentNumbered(r.body, seven("299")), "cpfCnpjCredor"), QStringLiteral("529.982.247-25"));
    // One row per creditor: the log keeps the first of a sequence and identifier.
    EXPECT_EQ(errorLines(r.errors),
              QStringList{"15|EMPENHOS|11|CPF/CNPJ DO CREDOR INVALIDO|INFORME NO MODULO CONTAS MENU CADASTROS "
                          "AUXILIARES, 3-FORNECEDORES"});
}

// Checks how the history text is cleaned and cut, how the kind maps, and what happens when the
// ordainer or function is missing or bad.
TEST(CommitmentWriters, DescriptionKindFunctionAndOrdainer)
{
    // 600 letters around a CR LF. The expected result, cut, drops the CR LF and keeps 510
    // characters: 300 A followed by 210 B.
    const QString long600 = QString(300, 'A') + QStringLiteral("\r\n") + QString(300, 'B');
    struct Case {
        QVariant produ;
        QVariant tpem;
        const char *historico;
        const char *tipo;
    };
    const QString cut = QString(300, 'A') + QString(210, 'B');
    // Accents are removed, the hyphen becomes a space and short texts get the complement. Null or
    // blank text is replaced by a fixed sentence, and quotes and apostrophes become spaces.
    const QList<Case> cases = {
        {QStringLiteral("Serviço de manutenção - 30 car"), "OR",
         "SERVICO DE MANUTENCAO  30 CAR TEXTO COMPLEMENTAR DO EMPENHO DE DESPESA DA ENTIDADE", "1"},
        {QVariant(), "AD", "NADA FOI INFORMADO NO HISTORICO DO EMPENHO DE DESPESA", "1"},
        {QStringLiteral("   "), "ES",
         "NADA FOI INFORMADO NO HISTORICO DO EMPENHO DE DESPESA", "2"},
        {long600, "RD", nullptr, "2"},
        {QStringLiteral("linha um\nlinha dois d'água \"x\" com cinquenta caracteres ou mais"), "GL",
         "LINHA UMLINHA DOIS D AGUA  X  COM CINQUENTA CARACTERES OU MAIS", "3"},
        {QStringLiteral("X"), "EX", "X TEXTO COMPLEMENTAR DO EMPENHO DE DESPESA DA ENTIDADE", ""},
        {QStringLiteral("Y"), QVariant(), "Y TEXTO COMPLEMENTAR DO EMPENHO DE DESPESA DA ENTIDADE", ""},
    };
    QString seed;
    for (int i = 0; i < cases.size(); ++i) {
        Commitment c;
        c.pkemp = i + 1;
        c.nempg = QString::number(300 + i);
        c.produ = cases.at(i).produ;
        c.tpem = cases.at(i).tpem;
        seed += c.sql();
    }
    // Card 2's unit has no ordainer; card 4's function is not a number.
    Commitment noOrdainer;
    noOrdainer.pkemp = 50;
    noOrdainer.nempg = QStringLiteral("350");
    noOrdainer.ficha = 2;
    Commitment badFunction;
    badFunction.pkemp = 51;
    badFunction.nempg = QStringLiteral("351");
    badFunction.ficha = 4;
    // The card 4 row holds FUNCAO 4A. The test expects codigoFuncao 0, the subfunction still sent,
    // and a logged row quoting [4A.122].
    seed += noOrdainer.sql() + badFunction.sql()
            + insertRow("DESDIS", {{"FICHA", 4}, {"EMPRESA", 1}, {"CODLO", "020100"}, {"EXTRA", "N"},
                                   {"FUNCAO", "4A"}, {"SUBFUNCAO", "122"}, {"PROGRAMA", "0001"},
                                   {"PROJATIV", "2001"}, {"FONGRUPO", 1}});
    CommitmentsFixture f(seed);
    const auto r = f.runAll(3);
    for (int i = 0; i < cases.size(); ++i) {
        const QString e = commitmentNumbered(r.body, seven(QString::number(300 + i)));
        const QString expected = cases.at(i).historico ? QString::fromUtf8(cases.at(i).historico) : cut;
        EXPECT_EQ(childOf(e, "historicoEmpenho"), expected) << i;
        const QString tipo = QString::fromLatin1(cases.at(i).tipo);
        // An empty tipoEmpenho is expected from childOf as the text <empty/>.
        EXPECT_EQ(childOf(e, "tipoEmpenho"), tipo.isEmpty() ? QStringLiteral("<empty/>") : tipo) << i;
    }
    const QString without = commitmentNumbered(r.body, seven("350"));
    EXPECT_EQ(childOf(without, "cpfOrdeDespesa"), QStringLiteral("00000000000"));
    EXPECT_EQ(childOf(without, "codigoFuncao"), QStringLiteral("20"));
    const QString bad = commitmentNumbered(r.body, seven("351"));
    EXPECT_EQ(childOf(bad, "codigoFuncao"), QStringLiteral("0"));
    EXPECT_EQ(childOf(bad, "codigoSubFuncao"), QStringLiteral("122"));
    EXPECT_EQ(errorLines(r.errors),
              (QStringList{"15|EMPENHOS|020800|UNIDADE ORÇ. SEM ORDENADOR DE DESPESA|INFORME NESSE MÓDULO NO MENU "
                           "\"CADASTROS AUXILIARES\"> \"CADASTRO DE ORDENADORES DE DESPESA\"",
                           "15|EMPENHOS|351|FUNÇÃO OU SUBFUNÇÃO INVÁLIDA NA FICHA DA DESPESA - [4A.122] NA ENTIDADE  "
                           "1|INFORME NO MODULO CONTAS A FUNÇÃO E A SUBFUNÇÃO DA FICHA DA DESPESA"}));
}

// Checks sub-element, resource source and application code against the court tables, then repeats
// the run without tables.
TEST(CommitmentWriters, CodesAgainstTheCourtTables)
{
    struct Case {
        const char *elemento, *desdobro;
        QVariant codTce;
        int fonte;
        const char *vingrupo;
        const char *sub;
        const char *erro; // nullptr: no row logged
    };
    // 39/88 is absent but element 39 has 999, so 39999 is sent without a log. 36/77 has no
    // fallback, so 36077 is sent and logged. An empty desdobro is sent as 30000 and logged with
    // (0).
    const QList<Case> cases = {
        {"30", "07", QVariant(), 1, "100", "30007", nullptr},
        {"39", "88", QVariant(), 1, "100", "39999", nullptr}, // absent, but the element has 999
        {"36", "77", QVariant(), 1, "100", "36077",
         "SUBELEMENTO INFORMADO NO EMPENHO - [3.3.90.36 (077) ] NA ENTIDADE  1 NÃO É VÁLIDO"},
        {"36", "77", "3.3.90.36.123", 1, "100", "36123", nullptr}, // the court code decides, unchecked
        {"30", "07", QVariant(), 998, "100", "30007",
         "FONTE DE RECURSO INFORMADA NO EMPENHO - [998 ] NA ENTIDADE  1 NÃO É VÁLIDO"},
        {"30", "07", QVariant(), 1, "777", "30007",
         "CÓDIGO DE APLICAÇÃO INFORMADO NO EMPENHO - [777 ] NA ENTIDADE  1 NÃO É VÁLIDO"},
        {"30", "", QVariant(), 1, "100", "30000",
         "SUBELEMENTO INFORMADO NO EMPENHO - [3.3.90.30 (0) ] NA ENTIDADE  1 NÃO É VÁLIDO"},
    };
    QString seed;
    for (int i = 0; i < cases.size(); ++i) {
        const Case &k = cases.at(i);
        // Each case gets its own card (10+i), so its FONGRUPO can differ, and its own TABCATEC
        // code CAT<i>.
        const int ficha = 10 + i;
        const QString catec = QStringLiteral("CAT%1").arg(i);
        Commitment c;
        c.pkemp = i + 1;
        c.nempg = QString::number(400 + i);
        c.ficha = ficha;
        c.elemento = QLatin1String(k.elemento);
        c.desdobro = QLatin1String(k.desdobro);
        c.catec = catec;
        c.vingrupo = QLatin1String(k.vingrupo);
        seed += c.sql()
                + insertRow("DESDIS", {{"FICHA", ficha}, {"EMPRESA", 1}, {"CODLO", "020100"}, {"EXTRA", "N"},
                                       {"FUNCAO", "04"}, {"SUBFUNCAO", "122"}, {"PROGRAMA", "0001"},
                                       {"PROJATIV", "2001"}, {"FONGRUPO", k.fonte}})
                + insertRow("TABCATEC", {{"CATEC", catec}, {"COD_TCE", k.codTce}});
    }
    // Registers 777/0001 so the case with vingrupo 777 passes the pair check and reaches the
    // application code check, where it is logged.
    seed += insertRow("VINCODIGO", {{"VINGRUPO", "777"}, {"VINCODIGO", "0001"}});
    // Suffix shared by every row this test expects in the log.
    const QString fix = QStringLiteral("INFORME NO MODULO CONTAS MENU \"DESPESA\", 1-EMPENHOS");
    {
        CommitmentsFixture f(seed);
        f.courtTables({{"30", "007"}, {"39", "005"}, {"39", "999"}, {"36", "006"}}, {"001"}, {"100"});
        const auto r = f.runAll(3);
        QStringList expectedErrors;
        for (int i = 0; i < cases.size(); ++i) {
            const Case &k = cases.at(i);
            const QString e = commitmentNumbered(r.body, seven(QString::number(400 + i)));
            EXPECT_EQ(childOf(e, "codigoSubeDespesa"), QLatin1String(k.sub)) << i;
            // A row is expected only for cases with an error text, in case order.
            if (k.erro)
                expectedErrors << "15|EMPENHOS|" + QString::number(400 + i) + "|" + QString::fromUtf8(k.erro) + "|" + fix;
        }
        EXPECT_EQ(errorLines(r.errors), expectedErrors);
        EXPECT_EQ(r.statusOf(QStringLiteral("Empenho")).status, QStringLiteral("0"));
    }
    {
        // Without the table files nothing is checked and the sub-element stays.
        CommitmentsFixture f(seed);
        // Same seed without courtTables: no row is logged, 39/88 keeps 39088, and status is 1.
        const auto r = f.runAll(3);
        EXPECT_TRUE(r.errors.isEmpty()) << errorLines(r.errors).join('\n').toStdString();
        EXPECT_EQ(childOf(commitmentNumbered(r.body, seven("401")), "codigoSubeDespesa"), QStringLiteral("39088"));
        EXPECT_EQ(r.statusOf(QStringLiteral("Empenho")).status, QStringLiteral("1"));
    }
}

// A cut-off court table file makes the whole run fail. No file is written, and the last dialog
// names the damaged file.
TEST(CommitmentWriters, DamagedCourtTableEndsTheRunWithoutTheFile)
{
    Commitment c;
    CommitmentsFixture f(c.sql());
    // Written under the fixture's base folder, where the run reads its court tables, so the
    // damaged file is found.
    QFile damaged(f.host.baseFolder + QStringLiteral("TABDEF/VUVUD_FONTE_RECURSO_2014.XML"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS><FIELD attrname=\"CODIGO\"");
    damaged.close();
    const auto r = f.runAll(3);
    EXPECT_EQ(r.outcome, RunOutcome::Failed);
    EXPECT_TRUE(r.file.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.outputPath(3, QStringLiteral("EmpenhoseRP.xml"))));
    ASSERT_FALSE(f.dialogs.calls.isEmpty());
    EXPECT_TRUE(f.dialogs.calls.last().text.contains(QStringLiteral("VUVUD_FONTE_RECURSO_2014.XML")))
        << f.dialogs.calls.last().text.toStdString();
}

// Checks how a month's withheld revenues become Retencao rows by order and revenue code.
TEST(CommitmentWriters, WithholdingsOfTheMonth)
{
    // Commitment 1 paid by orders 7 (sequence 12) and 8 (no sequence); the
    // revenue code gives the withholding type.
    Commitment c;
    QString seed = c.sql();
    seed += insertRow("RECDIS", {{"FICHA", 101}, {"EMPRESA", 1}, {"CODRE", "1113.05.01"}})
            + insertRow("RECDIS", {{"FICHA", 102}, {"EMPRESA", 1}, {"CODRE", "1112.04.31"}})
            + insertRow("RECDIS", {{"FICHA", 103}, {"EMPRESA", 1}, {"CODRE", "2188.01.01"}})
            + insertRow("RECDIS", {{"FICHA", 104}, {"EMPRESA", 1}, {"CODRE", "1113.0"}})
            + insertRow("ORDPAG", {{"ORDPG", 7}, {"ORDPGSEQ", 12}, {"EMPRESA", 1}})
            + insertRow("ORDPAG", {{"ORDPG", 8}, {"EMPRESA", 1}})
            + insertRow("SUBORD", {{"ORDPG", 7}, {"PKEMP", 1}, {"NUMSUB", 1}})
            + insertRow("SUBORD", {{"ORDPG", 8}, {"PKEMP", 1}, {"NUMSUB", 2}});
    // Rows read commitment, sub-order, card, amount and date. On card 101, 10.0 and 2.5 are
    // expected merged as 12.50. Card 102 gives type 2, cards 103 and 104 give type 5 as separate
    // rows, and the April row is left out.
    seed += withheldRevenues({{1, 1, 101, 10.0, "05.03.2014"},
                              {1, 1, 101, 2.5, "06.03.2014"},
                              {1, 1, 102, 1.5, "05.03.2014"},
                              {1, 2, 103, 3.0, "07.03.2014"},
                              {1, 2, 104, 4.0, "07.03.2014"},
                              {1, 1, 101, 99.0, "01.04.2014"}});
    CommitmentsFixture f(seed);
    const auto r = f.runAll(3);
    QStringList found;
    for (const QString &e : elementsOf(r.body, QStringLiteral("Retencao")))
        found << childOf(e, "codigoUnidOrcamentaria") + " " + childOf(e, "numeroEmpenho") + " "
                     + childOf(e, "numeroDocuPagamento") + " " + childOf(e, "tipoRetencao") + " "
                     + childOf(e, "valorRetencao");
    // Rows for order 8, which has no sequence, are expected with document number 000001.
    EXPECT_EQ(found, (QStringList{"020100 0000015 000001 5 0000000000004.00", "020100 0000015 000001 5 0000000000003.00",
                                  "020100 0000015 000012 2 0000000000001.50", "020100 0000015 000012 1 0000000000012.50"}))
        << r.body.toStdString();
    EXPECT_EQ(r.statusOf(QStringLiteral("Retencao")).registros, QStringLiteral("4"));
}

// A fixture with no seed: nothing is exported and every status is 3, yet a file is still produced.
TEST(CommitmentWriters, MonthWithoutCommitmentsHasNothingToSend)
{
    CommitmentsFixture f;
    const auto r = f.runAll(3);
    EXPECT_EQ(r.outcome, RunOutcome::NothingToExport);
    EXPECT_TRUE(r.body.isEmpty());
    for (const StatusRow &s : r.status)
        EXPECT_EQ(s.status, QStringLiteral("3")) << s.element.toStdString();
    EXPECT_FALSE(r.file.isEmpty());
}

// Twelve commitments over two cards must cost each writer a single SQL statement.
TEST(CommitmentWriters, OneStatementEachWhateverTheRows)
{
    QString seed;
    for (int i = 0; i < 12; ++i) {
        Commitment c;
        c.pkemp = i + 1;
        c.nempg = QString::number(500 + i);
        // Odd i uses card 1 and even i card 2, so the rows span more than one card.
        c.ficha = i % 2 ? 1 : 2;
        seed += c.sql();
    }
    CommitmentsFixture f(seed);
    quint64 empenhos = 0, retencao = 0;
    // countingStatements wraps each writer and adds the statements it runs to the given counter.
    const auto r = f.run(3, {{"Empenhos", countingStatements(Empenhos, &empenhos)},
                             {"Retencao", countingStatements(Retencao, &retencao)}});
    EXPECT_EQ(elementsOf(r.body, QStringLiteral("Empenho")).size(), 12);
    EXPECT_EQ(empenhos, 1u);
    EXPECT_EQ(retencao, 1u);
}

} // namespace

// An amount wider than the 16 places of its field is written whole and
// logged as the host holds it; one that fits exactly is neither cut nor logged.
TEST(CommitmentWriters, AnAmountWiderThanItsFieldIsWrittenWholeAndLogged)
{
    // 9999999999999.99 fills the 16 places exactly. The other two are wider, are written whole and
    // are logged.
    QString seed;
    for (const auto &[pkemp, vadem] : {std::pair{1, "9999999999999.99"}, std::pair{2, "12345678901234.56"},
                                       std::pair{3, "9999999999999999.99"}}) {
        Commitment c;
        c.pkemp = pkemp;
        // Numbers 41, 42 and 43, so the logged ids are 42 and 43.
        c.nempg = QString::number(40 + pkemp);
        c.vadem = QString::fromLatin1(vadem);
        seed += c.sql();
    }
    CommitmentsFixture f(seed);
    const auto r = f.runAll(3);
    const QStringList found = elementsOf(r.body, QStringLiteral("Empenho"));
    ASSERT_EQ(found.size(), 3) << r.body.toStdString();
    EXPECT_EQ(childOf(found.at(0), "valorEmpenho"), QStringLiteral("9999999999999.99"));
    EXPECT_EQ(childOf(found.at(1), "valorEmpenho"), QStringLiteral("12345678901234.56"));
    EXPECT_EQ(childOf(found.at(2), "valorEmpenho"), QStringLiteral("9999999999999999.99"));
    QStringList logged;
    for (const ErrorRow &e : r.errors)
        if (e.erro.startsWith("VALOR MAIOR QUE O CAMPO"))
            logged << e.id + "|" + e.erro;
    // The log shows the amount with a comma as the decimal separator.
    EXPECT_EQ(logged, (QStringList{"42|VALOR MAIOR QUE O CAMPO (16 POSIÇÕES): 12345678901234,56",
                                   "43|VALOR MAIOR QUE O CAMPO (16 POSIÇÕES): 9999999999999999,99"}));
}

// A withholding's amount as each kind of column holds it. An exact column
// (NUMERIC, DECIMAL) reaches the file and the log digit for digit; a DOUBLE
// PRECISION column holds a double, shown with the fewest digits that read
// back as that double (9999999999999999.99 is held as 1e16, and 17 digits
// would show 12345678901234.56 as 12345678901234.561).
TEST(CommitmentWriters, AmountsReachTheFileAndTheLogAsTheHostHoldsThem)
{
    // Per column type, the amount as SQL literal, as expected in valorRetencao, and as expected in
    // the log.
    struct Case {
        const char *amount;  // SQL literal
        const char *written; // valorRetencao
        const char *logged;  // the amount in the log, empty when nothing is logged
    };
    // Negatives are written without sign but logged with it. NUMERIC(18,3) rounds 1234.565 to
    // 1234.57. -0.004 becomes 0.00 and is not logged.
    const QList<std::pair<QString, QList<Case>>> types = {
        {"NUMERIC(18,2)",
         {{"9999999999999999.99", "9999999999999999.99", "9999999999999999,99"},
          {"-12345678901234.56", "12345678901234.56", "-12345678901234,56"},
          {"0", "0000000000000.00", ""},
          {"1234.56", "0000000001234.56", ""}}},
        {"DECIMAL(18,2)", {{"-9999999999999999.99", "9999999999999999.99", "-9999999999999999,99"}}},
        {"NUMERIC(18,3)",
         {{"12345678901234.567", "12345678901234.57", "12345678901234,567"},
          {"1234.565", "0000000001234.57", ""},
          {"-0.004", "0000000000000.00", ""}}},
        {"DOUBLE PRECISION",
         {{"9999999999999999.99", "10000000000000000.00", "10000000000000000,00"},
          {"12345678901234.56", "12345678901234.56", "12345678901234,56"},
          {"-98765432109876.5", "98765432109876.50", "-98765432109876,50"},
          {"0.1", "0000000000000.10", ""}}},
    };
    for (const auto &[type, cases] : types) {
        // One revenue card shared by every case of this column type.
        QString seed = insertRow("RECDIS", {{"FICHA", 101}, {"EMPRESA", 1}, {"CODRE", "2188.01.01"}});
        for (int k = 0; k < cases.size(); ++k) {
            Commitment c;
            c.pkemp = k + 1;
            c.nempg = QString::number(60 + k);
            // Each commitment k gets its own order with sequence k+1 and one RECEIT row. The
            // amount literal goes into the SQL unquoted, so the column type decides how it is
            // held.
            seed += c.sql() + insertRow("ORDPAG", {{"ORDPG", k + 1}, {"ORDPGSEQ", k + 1}, {"EMPRESA", 1}})
                    + insertRow("SUBORD", {{"ORDPG", k + 1}, {"PKEMP", k + 1}, {"NUMSUB", 1}})
                    + QStringLiteral("INSERT INTO RECEIT (PKEMP, NUMSUB, FICHA, VAREC, DTLAN) VALUES (%1, 1, 101, %2, "
                                     "'10.03.2014');\n")
                          .arg(k + 1)
                          .arg(QString::fromLatin1(cases.at(k).amount));
        }
        // The extra statements recreate RECEIT.VAREC with the type under test before the seed rows
        // load.
        CommitmentsFixture f(seed, {QStringLiteral("ALTER TABLE RECEIT DROP VAREC;\n"),
                                    QStringLiteral("ALTER TABLE RECEIT ADD VAREC %1;\n").arg(type)});
        // Only the Retencao writer runs, so the body holds just withholdings, in case order.
        const auto r = f.run(3, {{QStringLiteral("Retencao"), Retencao}});
        const QStringList found = elementsOf(r.body, QStringLiteral("Retencao"));
        ASSERT_EQ(found.size(), cases.size()) << type.toStdString() << r.body.toStdString();
        // Keyed by the commitment number, so an absent row reads as an empty string.
        QHash<QString, QString> logged;
        for (const ErrorRow &e : r.errors)
            logged.insert(e.id, e.erro);
        for (int k = 0; k < cases.size(); ++k) {
            const Case &c = cases.at(k);
            const QString nempg = QString::number(60 + k);
            EXPECT_EQ(childOf(found.at(k), "numeroEmpenho"), seven(nempg));
            EXPECT_EQ(childOf(found.at(k), "valorRetencao"), QString::fromLatin1(c.written))
                << type.toStdString() << " " << c.amount;
            // An empty logged text means no log row is expected for that amount.
            const QString message = *c.logged ? QStringLiteral("VALOR MAIOR QUE O CAMPO (16 POSIÇÕES): ")
                                                    + QString::fromLatin1(c.logged)
                                              : QString();
            EXPECT_EQ(logged.value(nempg), message) << type.toStdString() << " " << c.amount;
        }
    }
}

// A supplier's name and a commitment's history as hostile as a host holds
// them (tab, line feeds, carriage return, other controls, markup characters,
// WIN1252 punctuation and a byte WIN1252 leaves undefined, which arrives as a
// NUL) go out under the text rule, and the read-back of the files finds no
// character it refuses.
TEST(CommitmentWriters, HostileTextsGoOutAsTheReadBackAcceptsThem)
{
    // January: a supplier is sent in the first month that records it.
    Commitment c;
    c.datae = QStringLiteral("10.01.2014");
    // ASCII_CHAR and the _WIN1252 byte literal store characters an ordinary quoted string cannot.
    CommitmentsFixture f(
        c.sql()
        + QString::fromUtf8(
            "UPDATE DESFOR SET CEPCI = 'Boa Vista', UF = 'RR', NOME = 'Acme' || ASCII_CHAR(9) || 'Comércio' || "
            "ASCII_CHAR(10) || 'e' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Serviços' || ASCII_CHAR(1) || "
            "ASCII_CHAR(27) || ' <Ltda> & \"Filhos\" D''Ávila € ‘X’ “Y” –' || _WIN1252 x'81' || 'Fim' WHERE CODIF = 10;\n"
            "UPDATE DESPES SET PRODU = 'Aquisição de' || ASCII_CHAR(9) || 'material' || ASCII_CHAR(13) || "
            "ASCII_CHAR(10) || 'de \"limpeza\" <urgente> & D''água' || ASCII_CHAR(7) || ' – 10€ ‘já’' WHERE PKEMP = 1;\n"));
    // Runs January with the supplier and commitment writers only.
    const auto r = f.run(1, {{QStringLiteral("Fornecedores"), Fornecedores}, {QStringLiteral("Empenhos"), Empenhos}});
    ASSERT_NE(r.outcome, RunOutcome::Failed) << f.dialogs.texts().join('\n').toStdString();
    // As written, markup escaped.
    const QString cadastros = QString::fromUtf8(f.output(1));
    QString supplier;
    for (const QString &e : elementsOf(cadastros, QStringLiteral("Fornecedor")))
        if (childOf(e, "cpfCnpjCredor") == QLatin1String("11222333000181"))
            supplier = e;
    ASSERT_FALSE(supplier.isEmpty()) << cadastros.toStdString();
    // The tab and each line break become spaces, the other controls and the undefined byte vanish,
    // quotes and apostrophe become spaces, and markup is escaped while the WIN1252 punctuation
    // stays.
    EXPECT_EQ(childOf(supplier, "nomeDenoOuRazaJuridica"),
              QString::fromUtf8("ACME COMERCIO E  SERVICOS &lt;LTDA&gt; &amp;  FILHOS  D AVILA € ‘X’ “Y” –FIM"));
    const QStringList commitments = elementsOf(r.body, QStringLiteral("Empenho"));
    ASSERT_EQ(commitments.size(), 1) << r.body.toStdString();
    // In the history the tab becomes a space but CR LF is removed, so MATERIAL and DE join.
    EXPECT_EQ(childOf(commitments.first(), "historicoEmpenho"),
              QString::fromUtf8("AQUISICAO DE MATERIALDE  LIMPEZA  &lt;URGENTE&gt; &amp; D AGUA – 10€ ‘JA’"));

    validate::Validator v;
    QList<validate::Finding> findings;
    QString error;
    // Validates the whole output folder. Only an unreadable folder fails the test here, since
    // other findings may exist.
    ASSERT_NE(v.validateFolder(QFileInfo(f.outputPath(1)).path(), &findings, &error), validate::Outcome::Unreadable)
        << error.toStdString();
    // No finding may carry the rule for a refused text character.
    for (const validate::Finding &finding : std::as_const(findings))
        EXPECT_NE(finding.rule, QStringLiteral("CARACTERE NÃO ACEITO NO TEXTO")) << finding.textLine().toStdString();
}
