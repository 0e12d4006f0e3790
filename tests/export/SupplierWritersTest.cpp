#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "export/ErrorLog.h"
#include "export/registers/CarriedOverWriters.h"
#include "export/registers/SupplierWriters.h"

namespace {

// A creditor registered in the city and state given (the municipality's when
// none), with more of its columns when given.
QString creditor(int codif, const QVariant &insmf, const QString &nome, const QList<std::pair<QString, QVariant>> &more = {})
{
    return insertRow("DESFOR", QList<std::pair<QString, QVariant>>{{"CODIF", codif}, {"INSMF", insmf}, {"NOME", nome}}
                                   + more);
}

const QList<std::pair<QString, QVariant>> InBoaVista = {{"CEPCI", "Boa Vista"}, {"UF", "RR"}};

// A commitment to creditor codif dated date (dd.mm.yyyy), by default of the
// ordinary kind, on the exported entity's ordinary card 1.
QString commitment(int pkemp, int codif, const QString &date, double amount = 100, int ficha = 1,
                   const QString &grupo = "3", const QString &elemento = "30")
{
    return insertRow("DESPES", {{"PKEMP", pkemp},
                                {"NEMPG", QString::number(pkemp).rightJustified(5, '0')},
                                {"FICHA", ficha},
                                {"CODIF", codif},
                                {"CATEGORIA", "3"},
                                {"GRUPO", grupo},
                                {"ELEMENTO", elemento},
                                {"DATAE", date},
                                {"VADEM", amount}});
}

// A creditor of the court journal of entity (UG) named on date, with its court identifier.
QString journalCreditor(int codif, const QString &insmf, const QString &nome, const QString &ident, int seq,
                        const QString &date, int entity = 2)
{
    return creditor(codif, insmf, nome, {{"CEPCI", "Boa Vista"}, {"UF", "RR"}, {"AUDESP_NUMERO", ident}})
           + insertRow("CONDIA_TCE", {{"SEQ_SAGRES", seq}, {"DATAE", date}, {"UG", entity}, {"FORN_IDENT", ident}});
}

// The municipality (Boa Vista, RR) and the exported entity 2, registered as a
// creditor of its own so that the entity check logs nothing, with its
// ordinary expense card 1; each test adds the creditors its case needs.
const QString Municipality =
    "INSERT INTO CADCLI (MEXER, CLNT1, ENDERE, CGC, EST, CID) VALUES ('2014', 'PREFEITURA DE TESTE', 'RUA A', "
    "'01234567000189', 'RR', 'Boa Vista');\n"
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CGC, ENDERECO, CEP) VALUES (2, 'FUNDO MUNICIPAL', 2, 101, "
    "'45.678.901/0001-75', 'Av. Capitão Ene Garcez, 1', '69.301-000');\n"
    "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (1, 2, 'N');\n"
    + creditor(902, "45.678.901/0001-75", "FUNDO COMO CREDOR");

// A trigger refuses to record the taxpayer values listed in TESTE_RECUSA, the
// way a database refuses a row.
const QStringList Refusal = {
    "CREATE EXCEPTION E_TESTE_RECUSA 'gravacao recusada';\n"
    "CREATE TABLE TESTE_RECUSA (CPFCNPJ VARCHAR(20));\n",
    "CREATE TRIGGER TESTE_RECUSA_BI FOR SAGRES_FORNECEDOR BEFORE INSERT AS BEGIN IF (EXISTS(SELECT 1 FROM "
    "TESTE_RECUSA R WHERE R.CPFCNPJ = NEW.CPFCNPJ)) THEN EXCEPTION E_TESTE_RECUSA; END;\n"};

struct SupplierFixture : ExportHost {
    explicit SupplierFixture(const QString &rows, const QStringList &before = {})
        : ExportHost(before + QStringList{Municipality + rows})
    {
    }

    ExportOptions options(int month) const
    {
        return ExportHost::options(month, QStringLiteral("2"), QStringLiteral("FUNDO MUNICIPAL"));
    }

    WriterRun generate(int month) { return runWriters(options(month), {{"Fornecedores", Fornecedores}}); }

    void sql(const QString &statement)
    {
        QString error;
        ASSERT_TRUE(dm->runCommand(statement, &error)) << error.toStdString();
    }

    // "CPFCNPJ REF" of every recorded supplier, in key order.
    QStringList recorded() { return tableRows(*dm, "SELECT CPFCNPJ || ' ' || REF FROM SAGRES_FORNECEDOR ORDER BY CPFCNPJ"); }
};

// The taxpayer values a file sends, sorted.
QStringList sentNumbers(const WriterRun &r)
{
    QStringList numbers = xmlTexts(r.file, "cpfCnpjCredor", "Fornecedor");
    numbers.sort();
    return numbers;
}

std::string supplierStatus(const WriterRun &r)
{
    const StatusRow row = r.statusOf("Fornecedor");
    return (row.status + "/" + row.registros).toStdString();
}

// Creditors first used in January (10), March (20) and April (70).
const QString OneCreditorAMonth =
    creditor(10, "529.982.247-25", "JOSÉ D'ÁVILA - ME LTDA",
             {{"ENDER", "Rua São João - fundos"}, {"NUMERO", "nº 12-A"}, {"BAIRRO", "Centro Histórico"},
              {"CEP", "69.301-000"}, {"TELEF", "(95) 3224-1234"}})
    + commitment(1, 10, "15.01.2014")
    + creditor(20, "11.222.333/0001-81", "COMERCIAL NORTE LTDA", InBoaVista) + commitment(2, 20, "10.03.2014")
    + creditor(70, "77.889.900/0001-66", "DISTRIBUIDORA DE ABRIL", InBoaVista) + commitment(3, 70, "02.04.2014");

} // namespace

TEST(Fornecedores, EachSupplierIsSentOnceInTheMonthOfItsFirstUseAndThePayrollInJanuary)
{
    SupplierFixture f(OneCreditorAMonth);
    const WriterRun jan = f.generate(1);
    EXPECT_EQ(jan.outcome, RunOutcome::WrittenOk) << errorLines(jan.errors).join("\n").toStdString();
    EXPECT_EQ(supplierStatus(jan), "1/2");
    QStringList elements = elementsOf(QString::fromUtf8(jan.file), "Fornecedor");
    elements.sort();
    EXPECT_EQ(elements.join("").toStdString(),
              (xmlElement("Fornecedor", {{"cpfCnpjCredor", "00000000000000"},
                                         {"nomeDenoOuRazaJuridica", "FOLHA DE PAGAMENTO"},
                                         {"endereco", "AV. CAPITAO ENE GARCEZ, 1"},
                                         {"numero", "000"},
                                         {"bairro", "SEM BAIRRO"},
                                         {"numeroCep", "69301000"},
                                         {"telefone", "00000000"},
                                         {"tipoCredor", "2"},
                                         {"siglaUf", "RR"},
                                         {"municipio", "BOA VISTA"}})
               + xmlElement("Fornecedor", {{"cpfCnpjCredor", "52998224725"},
                                           {"nomeDenoOuRazaJuridica", "JOSE D AVILA  ME LTDA"},
                                           {"endereco", "RUA SAO JOAO  FUNDOS"},
                                           {"numero", "12"},
                                           {"bairro", "CENTRO HISTORICO"},
                                           {"numeroCep", "69301000"},
                                           {"telefone", "(95) 32241234"},
                                           {"tipoCredor", "1"},
                                           {"siglaUf", "RR"},
                                           {"municipio", "BOA VISTA"}}))
                  .toStdString());

    // Generating January again rewrites the same two records: the payroll
    // stays one row.
    EXPECT_EQ(sentNumbers(f.generate(1)), QStringList({"00000000000000", "52998224725"}));
    EXPECT_EQ(f.recorded(), QStringList({"00000000000000 01.2014", "52998224725 01.2014"}));

    // March: the supplier first used in March, not the one January sent, nor
    // the payroll; generating it again gives the same.
    const WriterRun mar = f.generate(3);
    EXPECT_EQ(sentNumbers(mar), QStringList{"11222333000181"});
    EXPECT_EQ(supplierStatus(mar), "1/1");
    EXPECT_EQ(sentNumbers(f.generate(3)), QStringList{"11222333000181"});
    EXPECT_EQ(f.recorded().size(), 3);

    EXPECT_EQ(sentNumbers(f.generate(4)), QStringList{"77889900000166"});
}

TEST(Fornecedores, FirstGenerationInAprilRecordsEverythingUnderJanuary)
{
    SupplierFixture f(OneCreditorAMonth
                      + journalCreditor(80, "33.445.566/0001-86", "CREDOR DO DIARIO DE MARCO", "800", 1, "20.03.2014"));
    const WriterRun apr = f.generate(4);
    EXPECT_TRUE(sentNumbers(apr).isEmpty()) << apr.file.toStdString();
    EXPECT_EQ(supplierStatus(apr), "3/");
    // With April's dates: the commitments up to April, the journal of April
    // only (not the March creditor); the payroll is a January generation's own.
    EXPECT_EQ(f.recorded(),
              QStringList({"11222333000181 01.2014", "52998224725 01.2014", "77889900000166 01.2014"}));

    // January's own generation then records January's selection anew, and
    // the next April generation records the rest under April.
    EXPECT_EQ(sentNumbers(f.generate(1)), QStringList({"00000000000000", "52998224725"}));
    EXPECT_EQ(sentNumbers(f.generate(4)), QStringList({"11222333000181", "77889900000166"}));
}

TEST(Fornecedores, TypeNumberAndAddressFormsOfEachCreditor)
{
    SupplierFixture f(
        creditor(10, "529.982.247-25", "JOSE DA SILVA ME") + commitment(1, 10, "15.01.2014")
        + creditor(20, "11.222.333/0001-81", "COMERCIAL NORTE LTDA",
                   {{"ENDER", "Rua B"}, {"NUMERO", "100"}, {"TELEF", "9532240000"}, {"CEPCI", "Mucajaí"}, {"UF", "RR"}})
        + commitment(2, 20, "10.03.2014") + creditor(457, QVariant(), "SEM DOCUMENTO LTDA", InBoaVista)
        + commitment(3, 457, "05.02.2014") + creditor(40, "11144477735", "PRESTADOR SEM PONTOS", InBoaVista)
        + commitment(4, 40, "11.03.2014") + creditor(50, "123.456.789-00", "CPF COM DIGITO ERRADO", InBoaVista)
        + commitment(5, 50, "12.03.2014")
        // A personnel commitment, whose creditor counts for its type 01.
        + creditor(61, "111.444.777-35", "AUTONOMO DO TIPO UM", {{"CEPCI", "Boa Vista"}, {"UF", "RR"}, {"CODTIP", "01"}})
        + commitment(6, 61, "14.02.2014", 61, 1, "1", "11")
        + journalCreditor(80, "33.445.566/0001-86", "CREDOR DO DIARIO DE MARCO", "800", 1, "20.03.2014"));
    f.generate(1);
    f.generate(3);
    struct Case {
        const char *creditor;
        const char *cpfCnpj;
        const char *row; // TIPO|NOME|CIDADE|UF|ENDERECO|NUMERO|BAIRRO|CEP|FONE
    };
    const Case cases[] = {
        {"CPF with punctuation", "52998224725",
         "1|JOSE DA SILVA ME|BOA VISTA|RR|NAO INFORMADO|0|NAO INFORMADO|00000000|NAO INFORMADO"},
        {"CNPJ with punctuation", "11222333000181",
         "2|COMERCIAL NORTE LTDA|MUCAJAI|RR|RUA B|100|NAO INFORMADO|00000000|9532240000"},
        {"no taxpayer number", "00000000000457",
         "3|SEM DOCUMENTO LTDA|BOA VISTA|RR|NAO INFORMADO|0|NAO INFORMADO|00000000|NAO INFORMADO"},
        {"CPF without punctuation", "00011144477735",
         "2|PRESTADOR SEM PONTOS|BOA VISTA|RR|NAO INFORMADO|0|NAO INFORMADO|00000000|NAO INFORMADO"},
        {"CPF with wrong digits", "12345678900",
         "1|CPF COM DIGITO ERRADO|BOA VISTA|RR|NAO INFORMADO|0|NAO INFORMADO|00000000|NAO INFORMADO"},
        {"personnel kind with CODTIP 01", "11144477735",
         "1|AUTONOMO DO TIPO UM|BOA VISTA|RR|NAO INFORMADO|0|NAO INFORMADO|00000000|NAO INFORMADO"},
        {"journal creditor", "33445566000186",
         "2|CREDOR DO DIARIO DE MARCO|BOA VISTA|RR|NAO INFORMADO|0|NAO INFORMADO|00000000|NAO INFORMADO"},
        {"payroll", "00000000000000",
         "2|FOLHA DE PAGAMENTO|BOA VISTA|RR|AV. CAPITAO ENE GARCEZ, 1|000|SEM BAIRRO|69301000|00000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.creditor);
        EXPECT_EQ(tableRows(*f.dm, QString("SELECT TIPO, NOME, CIDADE, UF, ENDERECO, NUMERO, BAIRRO, CEP, FONE FROM "
                                           "SAGRES_FORNECEDOR WHERE CPFCNPJ = '%1'")
                                       .arg(c.cpfCnpj)),
                  QStringList{c.row});
    }
}

// Commitments of the personnel kinds, other entities' cards and journal,
// zero amounts and extra-budget cards bring no creditor.
TEST(Fornecedores, SelectionLeavesOutWhatTheMonthDoesNotOwe)
{
    SupplierFixture f(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CGC) VALUES (1, 'PREFEITURA', 1, 101, "
        "'11.444.777/0001-61');\n"
        "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (2, 1, 'N');\n"
        "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (3, 2, 'S');\n"
        + creditor(60, "390.533.447-05", "SERVIDOR DA FOLHA", InBoaVista) + commitment(1, 60, "13.02.2014", 60, 1, "1", "11")
        + creditor(61, "111.444.777-35", "AUTONOMO DO TIPO UM", {{"CEPCI", "Boa Vista"}, {"UF", "RR"}, {"CODTIP", "01"}})
        + commitment(2, 61, "14.02.2014", 61, 1, "1", "11")
        + creditor(62, "529.982.247-25", "DIARIA DE VIAGEM", InBoaVista) + commitment(3, 62, "15.02.2014", 62, 1, "3", "18")
        + journalCreditor(81, "811.111.111-11", "CREDOR DE OUTRA ENTIDADE", "810", 2, "20.03.2014", 1)
        + creditor(90, "900.000.000-00", "FICHA DE OUTRA ENTIDADE", InBoaVista) + commitment(4, 90, "03.03.2014", 90, 2)
        + creditor(91, "910.000.000-00", "EMPENHO DE VALOR ZERO", InBoaVista) + commitment(5, 91, "03.03.2014", 0)
        + creditor(92, "920.000.000-00", "FICHA EXTRAORCAMENTARIA", InBoaVista) + commitment(6, 92, "03.03.2014", 92, 3));
    f.generate(1);
    f.generate(3);
    EXPECT_EQ(f.recorded(), QStringList({"00000000000000 01.2014", "11144477735 03.2014"}));
}

TEST(Fornecedores, RegistrationChecksOfTheMonth)
{
    SupplierFixture f(
        // An entity not registered as a creditor.
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CGC) VALUES (3, 'SEM TIPO', NULL, 103, "
        "'03.000.000/0001-00');\n"
        // Without a city of its own, where the municipality has none either.
        + creditor(10, "529.982.247-25", "JOSE DA SILVA ME") + commitment(1, 10, "15.01.2014")
        // One taxpayer number registered twice.
        + creditor(20, "11.222.333/0001-81", "COMERCIAL NORTE LTDA", InBoaVista) + commitment(2, 20, "10.03.2014")
        + creditor(93, "11.222.333/0001-81", "COMERCIAL NORTE REPETIDA")
        // Taxpayer numbers missing, too short, with wrong digits; a short name.
        + creditor(457, QVariant(), "SEM DOCUMENTO LTDA", InBoaVista) + commitment(3, 457, "05.02.2014")
        + creditor(40, "11144477735", "PRESTADOR SEM PONTOS", InBoaVista) + commitment(4, 40, "11.03.2014")
        + creditor(50, "123.456.789-00", "CPF COM DIGITO ERRADO", InBoaVista) + commitment(5, 50, "12.03.2014")
        + creditor(70, "77.889.900/0001-66", "ABC", InBoaVista) + commitment(6, 70, "02.04.2014")
        // A valid creditor of the journal.
        + journalCreditor(80, "33.445.566/0001-86", "CREDOR DO DIARIO DE ABRIL", "800", 1, "20.04.2014")
        + "UPDATE CADCLI SET CID = NULL;\n");
    const WriterRun jan = f.generate(1);
    const WriterRun apr = f.generate(4);
    const QString fix = "INFORME NO MODULO CONTAS MENU CADASTROS AUXILIARES, 3-FORNECEDORES";
    const QString entity = "FAÇA O CADASTRO NO MODULO CONTAS MENU CADASTROS AUXILIARES, 3-FORNECEDORES";
    const QString duplicate = "INFORME NESSE MESMO MÓDULO EM UTILITÁRIOS > ACERTA CADASTRO DUPLICADOS";
    const QString payroll = "*INFORME NO MODULO CONTAS MENU PARAMETROS 5-SISTEMA >> 2-INFORMAÇÕES DA ENTIDADE";
    EXPECT_EQ(errorLines(jan.errors),
              QStringList({"10|FORNECEDORES|03.000.000/0001-00|FORNECEDOR NÃO CADASTRADO [SEM TIPO]|" + entity,
                           "10|FORNECEDORES|10|CIDADE DO FORNECEDOR INVALIDO|" + fix,
                           "10|FORNECEDORES|11.222.333/0001-81|FORNECEDOR EM DUPLICIDADE|" + duplicate,
                           "10|FORNECEDORES|FOLHA (INTERNO)|CIDADE DO FORNECEDOR INVALIDO|" + payroll}));
    EXPECT_EQ(errorLines(apr.errors),
              QStringList({"10|FORNECEDORES|03.000.000/0001-00|FORNECEDOR NÃO CADASTRADO [SEM TIPO]|" + entity,
                           "10|FORNECEDORES|10|CIDADE DO FORNECEDOR INVALIDO|" + fix,
                           "10|FORNECEDORES|11.222.333/0001-81|FORNECEDOR EM DUPLICIDADE|" + duplicate,
                           "10|FORNECEDORES|40|CPF/CNPJ DO FORNECEDOR INVALIDO|" + fix,
                           "10|FORNECEDORES|457|CPF/CNPJ DO FORNECEDOR INVALIDO|" + fix,
                           "10|FORNECEDORES|50|CPF/CNPJ DO FORNECEDOR INVALIDO|" + fix,
                           "10|FORNECEDORES|70|NOME DO FORNECEDOR INVALIDO, DEVE TER NO MINIMO 10 CARACTERES|" + fix}));
    EXPECT_EQ(supplierStatus(jan), "0/2");
}

namespace {

// Three suppliers first used in March.
const QString MarchCreditors = creditor(20, "11.222.333/0001-81", "COMERCIAL NORTE LTDA", InBoaVista)
                               + commitment(1, 20, "10.03.2014")
                               + creditor(40, "11144477735", "PRESTADOR SEM PONTOS", InBoaVista)
                               + commitment(2, 40, "11.03.2014")
                               + creditor(50, "123.456.789-00", "CPF COM DIGITO ERRADO", InBoaVista)
                               + commitment(3, 50, "12.03.2014");
const QStringList MarchNumbers = {"00011144477735", "11222333000181", "12345678900"};

} // namespace

TEST(Fornecedores, ARefusedSupplierOfTheMonthKeepsWhatTheMonthHadRecorded)
{
    SupplierFixture f(MarchCreditors, Refusal);
    f.generate(1);
    ASSERT_EQ(sentNumbers(f.generate(3)), MarchNumbers);
    const QStringList before = f.recorded();

    // A new March supplier, and the database now refuses one recorded in the
    // middle of the month's list: regenerating must not lose the others.
    f.sql("INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF) VALUES (71, '55.667.788/0001-86', 'NOVO DE MARCO LTDA', "
          "'Boa Vista', 'RR')");
    f.sql("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, ELEMENTO, DATAE, VADEM) VALUES (20, "
          "'00071', 1, 71, '3', '3', '30', '25.03.2014', 71)");
    f.sql("INSERT INTO TESTE_RECUSA (CPFCNPJ) VALUES ('12345678900')");
    const WriterRun refused = f.generate(3);
    EXPECT_EQ(refused.outcome, RunOutcome::WrittenWithErrors);
    EXPECT_EQ(f.recorded(), before);
    EXPECT_EQ(sentNumbers(refused), MarchNumbers);
    QStringList logged;
    for (const ErrorRow &e : refused.errors)
        if (e.id == "03.2014")
            logged << e.erro;
    EXPECT_EQ(logged, QStringList{"FORNECEDORES DO MÊS 03.2014 NÃO REGRAVADOS, MANTIDOS OS REGISTROS DA GERAÇÃO "
                                  "ANTERIOR"});

    // The next generation repairs the month.
    f.sql("DELETE FROM TESTE_RECUSA");
    EXPECT_EQ(sentNumbers(f.generate(3)), QStringList(MarchNumbers) << "55667788000186");
}

TEST(Fornecedores, ARefusedNewSupplierIsReportedAndPickedUpLater)
{
    SupplierFixture f(MarchCreditors, Refusal);
    f.generate(1);
    f.sql("INSERT INTO TESTE_RECUSA (CPFCNPJ) VALUES ('12345678900')");
    SupplierRecording recording;
    const WriterRun r = f.runWriters(f.options(3), {{"Fornecedores", [&recording](RunContext &run) {
                                                         ElementWriter w(run, {"Fornecedor", "CadastrosAuxiliares",
                                                                               "10. FORNECEDORES"});
                                                         recording = GRAVA_Fornecedores(run, w, "03.2014");
                                                         w.finish();
                                                         return w.wroteAnything();
                                                     }}});
    EXPECT_EQ(r.outcome, RunOutcome::WrittenWithErrors);
    EXPECT_EQ(recording.selected, 3);
    EXPECT_EQ(recording.rejected, QStringList({"12345678900"}));
    EXPECT_FALSE(recording.keptPrevious);
    QStringList recorded = recording.recorded;
    recorded.sort();
    EXPECT_EQ(recorded, QStringList({"00011144477735", "11222333000181"}));
    QStringList logged;
    for (const ErrorRow &e : r.errors)
        if (e.id == "12345678900")
            logged << e.erro;
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("FORNECEDOR NÃO GRAVADO NO CONTROLE DE ENVIO [")) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains("gravacao recusada")) << logged[0].toStdString();
    EXPECT_EQ(f.recorded().size(), 1 + 2);

    f.sql("DELETE FROM TESTE_RECUSA");
    EXPECT_EQ(sentNumbers(f.generate(3)), MarchNumbers);
}

// Suppliers are recorded many to a statement: 130 new ones of March cost a
// few statements, not one each; one the database refuses, in the middle of a
// block, is the only one left out and logged.
TEST(Fornecedores, ManySuppliersAreRecordedInFewStatements)
{
    QString rows;
    for (int i = 0; i < 130; ++i) {
        rows += creditor(100 + i, QString::number(20000000000LL + i), QStringLiteral("FORNECEDOR NUMERO %1").arg(i),
                         InBoaVista)
                + commitment(100 + i, 100 + i, "10.03.2014");
    }
    SupplierFixture f(rows, Refusal);
    f.generate(1);
    f.sql("INSERT INTO TESTE_RECUSA (CPFCNPJ) VALUES ('00020000000075')");
    SupplierRecording recording;
    quint64 statements = 0;
    const WriterRun r = f.runWriters(
        f.options(3), {{"Fornecedores", countingStatements(
                                            [&recording](RunContext &run) {
                                                ElementWriter w(run, {"Fornecedor", "CadastrosAuxiliares",
                                                                      "10. FORNECEDORES"});
                                                recording = GRAVA_Fornecedores(run, w, "03.2014");
                                                w.finish();
                                                return w.wroteAnything();
                                            },
                                            &statements)}});
    EXPECT_EQ(recording.selected, 130);
    EXPECT_EQ(recording.recorded.size(), 129);
    EXPECT_EQ(recording.rejected, QStringList({"00020000000075"}));
    EXPECT_EQ(f.recorded().size(), 1 + 129) << "the entity recorded in January, and March's";
    int logged = 0;
    for (const ErrorRow &e : r.errors)
        logged += e.erro.startsWith("FORNECEDOR NÃO GRAVADO") ? 1 : 0;
    EXPECT_EQ(logged, 1);
    // Three blocks, one of them refused and tried again a record at a time.
    EXPECT_LT(statements, 90u);
}

// The selection joins a flag per commitment number where a correlated NOT
// EXISTS ran once per row; on commitments with shared, NULL and payroll-like
// numbers, NULL kinds and values, duplicates and nothing at all, both give
// the same rows in the same order.
TEST(Fornecedores, SelectionAnswersAsTheCorrelatedSubquery)
{
    // The statement as the host's query was written: one subquery per row.
    const auto correlated = [](RunContext &run) {
        const RunState &s = run.state();
        const QString columns = "SELECT DISTINCT A.INSMF, A.NOME, A.CODIF, A.ENDER, A.NUMERO, A.BAIRRO, A.CEP, A.TELEF, "
                                "COALESCE(A.CEPCI, (SELECT FIRST 1 CADCLI.CID FROM CADCLI)) AS CEPCI, "
                                "COALESCE(A.UF, (SELECT FIRST 1 CADCLI.EST FROM CADCLI)) AS UF FROM DESFOR A ";
        return columns
               + "INNER JOIN DESPES E ON E.CODIF = A.CODIF INNER JOIN DESDIS D ON D.FICHA = E.FICHA WHERE (E.DATAE <= "
               + s.dates.lastDayText
               + ") AND (D.EXTRA = 'N') AND (E.VADEM <> 0) AND (NOT EXISTS(SELECT DESPES.NEMPG FROM DESPES "
                 "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA WHERE (DESPES.VADEM <> 0) AND (DESDIS.EXTRA = 'N') "
                 "AND (((DESPES.CATEGORIA = '3') AND (DESPES.GRUPO = '1') AND (DESPES.ELEMENTO IN "
                 "('01','03','04','05','10','11','16','92'))) OR ((DESPES.CATEGORIA = '3') AND (DESPES.GRUPO = '3') "
                 "AND (DESPES.ELEMENTO IN ('18','46','48')))) AND (DESPES.NEMPG = E.NEMPG)) OR (A.CODTIP in "
                 "('01','02')))"
               + s.filtroEmpresa("D.EMPRESA") + " UNION " + columns
               + "INNER JOIN CONDIA_TCE E ON E.FORN_IDENT = A.AUDESP_NUMERO WHERE (E.DATAE >= " + s.dates.firstDayText
               + ") AND (E.DATAE <= " + s.dates.lastDayText + ") AND (NOT A.INSMF IS NULL)" + s.filtroEmpresa("E.UG");
    };
    const auto expense = [](int pkemp, const QVariant &nempg, int codif, int ficha, const QString &grupo,
                            const QString &elemento, const QVariant &vadem, const QString &date = "10.03.2014") {
        return insertRow("DESPES", {{"PKEMP", pkemp}, {"NEMPG", nempg}, {"FICHA", ficha}, {"CODIF", codif},
                                    {"CATEGORIA", "3"}, {"GRUPO", grupo}, {"ELEMENTO", elemento},
                                    {"DATAE", date}, {"VADEM", vadem}});
    };
    const QString cards = "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (3, 2, 'S');\n"
                          "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (4, 2, 'N');\n";
    const QList<std::pair<QString, QVariant>> typeOne = {{"CEPCI", "Boa Vista"}, {"UF", "RR"}, {"CODTIP", "01"}};
    const QStringList hosts = {
        // Nothing but the municipality.
        "DELETE FROM DESPES;\n",
        cards
            // 10: number shared with a payroll commitment; 11: the same, of type 01.
            + creditor(10, "111.111.111-11", "COMPARTILHA FOLHA", InBoaVista) + expense(1, "E1", 10, 1, "3", "30", 5)
            + expense(2, "E1", 99, 1, "1", "11", 7) + creditor(99, "999.999.999-99", "FOLHA", InBoaVista)
            + creditor(11, "222.222.222-22", "TIPO UM", typeOne) + expense(3, "E1", 11, 1, "3", "30", 5)
            // 12: without a number, twice; 13: number shared with a payroll one of value NULL or zero.
            + creditor(12, "333.333.333-33", "SEM NUMERO", InBoaVista) + expense(4, QVariant(), 12, 1, "3", "30", 5)
            + expense(5, QVariant(), 12, 4, "3", "30", 6)
            + creditor(13, "444.444.444-44", "FOLHA NULA", InBoaVista) + expense(6, "E2", 13, 1, "3", "30", 5)
            + expense(7, "E2", 99, 1, "3", "46", QVariant()) + expense(8, "E2", 99, 1, "1", "01", 0)
            // 14: payroll-like only on an extra-budget card; 15: payroll-like itself, kind NULL.
            + creditor(14, "555.555.555-55", "FOLHA EXTRA", InBoaVista) + expense(9, "E3", 14, 4, "3", "30", 5)
            + expense(10, "E3", 99, 3, "3", "18", 9)
            + creditor(15, "666.666.666-66", "DIARIA", {{"CEPCI", QVariant()}, {"UF", QVariant()}})
            + expense(11, "E4", 15, 1, "3", "18", 3)
            // 16: after the month; 17: the same creditor over several numbers; 18: padded number.
            + creditor(16, "777.777.777-77", "ABRIL", InBoaVista) + expense(12, "E5", 16, 1, "3", "30", 5, "02.04.2014")
            + creditor(17, "888.888.888-88", "VARIOS", InBoaVista) + expense(13, "E6", 17, 1, "3", "30", 5)
            + expense(14, "E7", 17, 4, "3", "30", 5) + expense(15, "E7", 17, 1, "1", "92", 5)
            + creditor(18, "121.212.121-21", "NUMERO COM ESPACO", InBoaVista) + expense(16, "E8 ", 18, 1, "3", "30", 5)
            + expense(17, "E8", 99, 1, "1", "16", 5)
            + journalCreditor(81, "811.111.111-11", "DO DIARIO", "810", 2, "20.03.2014"),
    };
    for (const QString &rows : hosts) {
        SCOPED_TRACE(rows.toStdString());
        SupplierFixture f(rows);
        QStringList ours, theirs;
        const auto read = [](RunContext &run, const QString &sql) {
            QStringList out;
            for (const QSqlRecord &rec : run.select(sql)) {
                QStringList values;
                for (int i = 0; i < rec.count(); ++i)
                    values << (rec.isNull(i) ? QStringLiteral("<null>") : rec.value(i).toString());
                out << values.join('|');
            }
            return out;
        };
        f.runWriters(f.options(3), {{"Fornecedores", [&](RunContext &run) {
                                          ours = read(run, supplierSelection(run));
                                          theirs = read(run, correlated(run));
                                          return false;
                                      }}});
        EXPECT_EQ(ours, theirs);
        if (rows.contains("FOLHA NULA")) {
            QStringList names;
            for (const QString &row : ours)
                names << row.section('|', 1, 1);
            EXPECT_EQ(names, QStringList({"TIPO UM", "SEM NUMERO", "FOLHA NULA", "FOLHA EXTRA", "DO DIARIO", "VARIOS"}));
        }
    }
}

namespace {

// The carried-over payables of the fund (entity 2): card 30 processed, card
// 31 unprocessed, and card 32 of entity 4, merged into another.
const QString PayableCards =
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, INCORPORADO) VALUES (4, 'AUTARQUIA EXTINTA', 3, 101, "
    "'S');\n"
    + insertRow("DESDIS", {{"FICHA", 30}, {"EMPRESA", 2}, {"CODLO", "020100"}, {"EXTRA", "S"}, {"BALCO", "321110000"},
                           {"RPROC", "S"}})
    + insertRow("DESDIS", {{"FICHA", 31}, {"EMPRESA", 2}, {"CODLO", "020100"}, {"EXTRA", "S"}, {"BALCO", "321120000"},
                           {"RPROC", "N"}})
    + insertRow("DESDIS", {{"FICHA", 32}, {"EMPRESA", 4}, {"CODLO", "020100"}, {"EXTRA", "S"}, {"BALCO", "321120000"},
                           {"RPROC", "N"}});

// A creditor sent by its court number, and a payable of 2013 to it.
struct PayableCase {
    int codif;
    QString insmf;
    QString codtip;
    int ficha;
    QString catec;
    QString unit;
    double liquidatedBefore;
    bool sent; // registered in January's supplier element

    QString sql() const
    {
        QString digits = insmf;
        digits.remove(QRegularExpression("[^0-9]"));
        QString s = creditor(codif, insmf, QStringLiteral("CREDOR DE RESTOS %1").arg(codif),
                             {{"CEPCI", "Boa Vista"}, {"UF", "RR"}, {"CODTIP", codtip}, {"AUDESP_NUMERO", digits},
                              {"AUDESP_TIPO", digits.size() == 11 ? "1" : "2"}})
                    + insertRow("DESPES", {{"PKEMP", codif}, {"NEMPG", QString::number(13000 + codif)},
                                           {"FICHA", ficha}, {"CODIF", codif}, {"CATEC_ANT", catec},
                                           {"CFPRO_ANT", "04.122.0001.2001"}, {"CODLO_ANT", unit},
                                           {"DATAE", "05.11.2013"}, {"VADEM", 100}});
        if (liquidatedBefore != 0)
            s += insertRow("DESSUB", {{"PKEMP", codif}, {"NUMSUB", 1}, {"DTLIQ", "10.12.2013"},
                                      {"VALIQ", liquidatedBefore}});
        return s;
    }
};

const QList<PayableCase> &payableCases()
{
    static const QList<PayableCase> cases{
        // Open payables, processed or not: their creditor is named in January.
        {30, "11.222.333/0001-81", "02", 31, "3.3.90.30.01", "020100", 0, true},
        {31, "529.982.247-25", "01", 30, "3.3.90.36.01", "020100", 100, true},
        {32, "77.889.900/0001-66", "02", 31, "3.3.90.30.01", "020100", 40, true},
        // Not sent: wholly liquidated before the exercise, or on the card of a merged entity.
        {33, "33.445.566/0001-86", "02", 31, "3.3.90.30.01", "020100", 100, false},
        {34, "55.667.788/0001-86", "02", 32, "3.3.90.30.01", "020100", 0, false},
        // Sent without creditor: under a unit 99, or payroll-like, unless of type 01 or 02.
        {35, "98.765.432/0001-98", "02", 31, "3.3.90.30.01", "990100", 0, false},
        {36, "111.444.777-35", "03", 31, "3.1.90.11.01", "020100", 0, false},
        {37, "390.533.447-05", "01", 31, "3.1.90.11.01", "020100", 0, true},
    };
    return cases;
}

} // namespace

// The January file names the creditors of the carried-over payables; their
// cards are extra-budgetary and their dates of earlier years, so the court
// could link them only if January's supplier element registers them too.
TEST(Fornecedores, JanuaryRegistersTheCreditorsOfTheCarriedOverPayables)
{
    QString rows = PayableCards;
    QStringList expected = {"00000000000000 01.2014"};
    for (const PayableCase &c : payableCases()) {
        rows += c.sql();
        if (c.sent) {
            QString digits = c.insmf;
            digits.remove(QRegularExpression("[^0-9]"));
            expected << digits + " 01.2014";
        }
    }
    expected.sort();
    SupplierFixture f(rows);
    const WriterRun jan = f.runWriters(f.options(1), {{"Fornecedores", Fornecedores}, {"RestosInscritos", [](RunContext &r) {
                                                           return RestosInscritos(r);
                                                       }}});
    EXPECT_EQ(f.recorded(), expected) << errorLines(jan.errors).join("\n").toStdString();

    // Every creditor a payable names is in the month's supplier element.
    const QStringList registered = sentNumbers(jan);
    const QStringList named = xmlTexts(f.output(1, "EmpenhoseRP.xml"), "cpfCnpjCredor", "RestosApagar");
    EXPECT_EQ(named.size(), 6) << named.join(' ').toStdString();
    for (const QString &n : named) {
        if (n != "00000000000000" && !n.isEmpty()) {
            EXPECT_TRUE(registered.contains(n)) << n.toStdString() << " not in " << registered.join(' ').toStdString();
        }
    }

    // Only the January file carries payables: later months select none of them.
    f.generate(3);
    EXPECT_EQ(f.recorded(), expected);
}

// The payables' creditors come in the month's one selection, whatever their
// number: as many statements for one payable as for twenty.
TEST(Fornecedores, PayableCreditorsCostNoStatementEach)
{
    quint64 statements[2] = {0, 0};
    const int counts[2] = {1, 20};
    for (int k = 0; k < 2; ++k) {
        QString rows = PayableCards;
        for (int i = 0; i < counts[k]; ++i)
            rows += PayableCase{100 + i, QString::number(20000000000LL + i), "01", 31, "3.3.90.30.01", "020100", 0, true}
                        .sql();
        SupplierFixture f(rows);
        f.runWriters(f.options(1), {{"Fornecedores", countingStatements(Fornecedores, &statements[k])}});
        EXPECT_EQ(f.recorded().size(), 1 + counts[k]);
    }
    EXPECT_EQ(statements[0], statements[1]);
}
