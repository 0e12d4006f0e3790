#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "export/ErrorLog.h"
#include "export/registers/SupplierWriters.h"


namespace {

// A municipality of 2014 with three entities (2 is the one exported) and the
// creditors of every selection rule and registration form, all seeded for the
// exported entity on ordinary cards unless said:
//   10  CPF with punctuation, commitment in January, city and state missing
//   20  CNPJ with punctuation, March; 93 repeats its number (duplicate)
//   457 no taxpayer number, February
//   40  CPF typed without punctuation, March
//   50  CPF with wrong check digits, March
//   60  only a personnel commitment (element 11): never selected
//   61  the same with CODTIP 01: selected
//   70  name of three letters, April
//   80  named in the court journal of March only
//   81, 90, 91, 92: other entity's journal, other entity's card, zero amount,
//   extra-budget card: never selected
//   901, 902 the entities 1 and 2 as creditors (entity 3 is not registered)
// A trigger refuses to record the taxpayer values listed in TESTE_RECUSA, the
// way a database refuses a row.
struct SupplierFixture : ExportHost {
    SupplierFixture()
        : ExportHost({"CREATE EXCEPTION E_TESTE_RECUSA 'gravacao recusada';\n"
                      "CREATE TABLE TESTE_RECUSA (CPFCNPJ VARCHAR(20));\n",
                      "CREATE TRIGGER TESTE_RECUSA_BI FOR "
                      "SAGRES_FORNECEDOR BEFORE INSERT AS BEGIN "
                      "IF (EXISTS(SELECT 1 FROM TESTE_RECUSA R "
                      "WHERE R.CPFCNPJ = NEW.CPFCNPJ)) THEN "
                      "EXCEPTION E_TESTE_RECUSA; END;\n",
                      "INSERT INTO CADCLI (MEXER, CLNT1, ENDERE, CGC, EST, CID) VALUES "
                      "('2014', 'PREFEITURA DE TESTE', 'RUA A', "
                      "'01234567000189', 'RR', 'Boa Vista');\n"
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CGC) VALUES "
                      "(1, 'PREFEITURA', 1, 101, "
                      "'11.444.777/0001-61');\n"
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CGC, "
                      "ENDERECO, CEP) VALUES (2, 'FUNDO MUNICIPAL', 2, "
                      "101, '45.678.901/0001-75', 'Av. Capitão Ene Garcez, 1', "
                      "'69.301-000');\n"
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CGC) VALUES "
                      "(3, 'SEM TIPO', NULL, 103, "
                      "'03.000.000/0001-00');\n"
                      "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (1, 2, 'N');\n"
                      "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (2, 1, 'N');\n"
                      "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (3, 2, 'S');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, ENDER, NUMERO, BAIRRO, CEP, "
                      "TELEF) VALUES (10, '529.982.247-25', "
                      "'JOSÉ D''ÁVILA - ME LTDA', 'Rua São João - fundos', 'nº 12-A', "
                      "'Centro Histórico', '69.301-000', "
                      "'(95) 3224-1234');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, ENDER, NUMERO, BAIRRO, CEP, "
                      "TELEF, CEPCI, UF) VALUES (20, "
                      "'11.222.333/0001-81', 'COMERCIAL NORTE LTDA', 'Rua B', '100', "
                      "'Centro', '69300000', '9532240000', 'Mucajaí', "
                      "'RR');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME) VALUES (93, "
                      "'11.222.333/0001-81', 'COMERCIAL NORTE REPETIDA');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF) VALUES (457, NULL, "
                      "'SEM DOCUMENTO LTDA', 'Boa Vista', "
                      "'RR');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF) VALUES (40, "
                      "'11144477735', 'PRESTADOR SEM PONTOS', "
                      "'Boa Vista', 'RR');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF) VALUES (50, "
                      "'123.456.789-00', 'CPF COM DIGITO ERRADO', "
                      "'Boa Vista', 'RR');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF) VALUES (60, "
                      "'390.533.447-05', 'SERVIDOR DA FOLHA', "
                      "'Boa Vista', 'RR');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF, CODTIP) VALUES "
                      "(61, '111.444.777-35', "
                      "'AUTONOMO DO TIPO UM', 'Boa Vista', 'RR', '01');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF) VALUES (70, "
                      "'77.889.900/0001-66', 'ABC', 'Boa Vista', "
                      "'RR');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF, AUDESP_NUMERO) "
                      "VALUES (80, '33.445.566/0001-86', "
                      "'CREDOR DO DIARIO DE MARCO', 'Boa Vista', 'RR', '800');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF, AUDESP_NUMERO) "
                      "VALUES (81, '811.111.111-11', "
                      "'CREDOR DE OUTRA ENTIDADE', 'Boa Vista', 'RR', '810');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF) VALUES (90, "
                      "'900.000.000-00', 'FICHA DE OUTRA ENTIDADE', "
                      "'Boa Vista', 'RR');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF) VALUES (91, "
                      "'910.000.000-00', 'EMPENHO DE VALOR ZERO', "
                      "'Boa Vista', 'RR');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF) VALUES (92, "
                      "'920.000.000-00', 'FICHA EXTRAORCAMENTARIA', "
                      "'Boa Vista', 'RR');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME) VALUES (901, "
                      "'11.444.777/0001-61', 'PREFEITURA COMO CREDORA');\n"
                      "INSERT INTO DESFOR (CODIF, INSMF, NOME) VALUES (902, "
                      "'45.678.901/0001-75', 'FUNDO COMO CREDOR');\n"
                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
                      "ELEMENTO, DATAE, VADEM) VALUES "
                      "(1, '00010', 1, 10, '3', '3', '30', '15.01.2014', 100);\n"
                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
                      "ELEMENTO, DATAE, VADEM) VALUES "
                      "(2, '00020', 1, 20, '3', '3', '39', '10.03.2014', 200);\n"
                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
                      "ELEMENTO, DATAE, VADEM) VALUES "
                      "(3, '00457', 1, 457, '3', '3', '39', '05.02.2014', 45.7);\n"
                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
                      "ELEMENTO, DATAE, VADEM) VALUES "
                      "(4, '00040', 1, 40, '3', '3', '36', '11.03.2014', 40);\n"
                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
                      "ELEMENTO, DATAE, VADEM) VALUES "
                      "(5, '00050', 1, 50, '3', '3', '36', '12.03.2014', 50);\n"
                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
                      "ELEMENTO, DATAE, VADEM) VALUES "
                      "(6, '00060', 1, 60, '3', '1', '11', '13.02.2014', 60);\n"
                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
                      "ELEMENTO, DATAE, VADEM) VALUES "
                      "(7, '00061', 1, 61, '3', '1', '11', '14.02.2014', 61);\n"
                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
                      "ELEMENTO, DATAE, VADEM) VALUES "
                      "(8, '00070', 1, 70, '3', '3', '30', '02.04.2014', 70);\n"
                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
                      "ELEMENTO, DATAE, VADEM) VALUES "
                      "(9, '00090', 2, 90, '3', '3', '30', '03.03.2014', 90);\n"
                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
                      "ELEMENTO, DATAE, VADEM) VALUES "
                      "(10, '00091', 1, 91, '3', '3', '30', '03.03.2014', 0);\n"
                      "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
                      "ELEMENTO, DATAE, VADEM) VALUES "
                      "(11, '00092', 3, 92, '3', '3', '30', '03.03.2014', 92);\n"
                      "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, UG, FORN_IDENT) VALUES (1, "
                      "'20.03.2014', 2, '800');\n"
                      "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, UG, FORN_IDENT) VALUES (2, "
                      "'20.03.2014', 1, '810');\n"})
    {
    }

    ExportOptions options(int month) const
    {
        return ExportHost::options(month, QStringLiteral("2"), QStringLiteral("FUNDO MUNICIPAL"));
    }

    struct Result {
        RunOutcome outcome;
        QList<StatusRow> status;
        QList<ErrorRow> errors;
        QByteArray xml;
    };

    Result generate(int month)
    {
        ExportRun run(*dm, dialogs);
        run.registerWriter("Fornecedores", Fornecedores);
        Result r;
        r.outcome = run.run(options(month));
        r.status = run.status().rows();
        r.errors = run.errorLog().rows();
        r.xml = output(month);
        return r;
    }

    void sql(const QString &statement)
    {
        QString error;
        ASSERT_TRUE(dm->qrAux(statement, &error)) << error.toStdString();
    }

    // "CPFCNPJ REF" of every recorded supplier, in key order.
    QStringList recorded()
    {
        QStringList rows;
        auto q = dm->qrAtualiza("SELECT CPFCNPJ, REF FROM SAGRES_FORNECEDOR ORDER BY CPFCNPJ");
        while (q->next())
            rows << q->value(0).toString() + " " + q->value(1).toString();
        return rows;
    }
};

QStringList supplierElements(const QByteArray &xml)
{
    static const QRegularExpression element(QStringLiteral("  <Fornecedor>\\n.*?  </Fornecedor>\\n"),
                                            QRegularExpression::DotMatchesEverythingOption);
    QStringList found;
    auto it = element.globalMatch(QString::fromUtf8(xml));
    while (it.hasNext())
        found << it.next().captured(0);
    return found;
}

QString cpfCnpjOf(const QString &element)
{
    static const QRegularExpression re(QStringLiteral("<cpfCnpjCredor>(.*)</cpfCnpjCredor>"));
    return re.match(element).captured(1);
}

QStringList sentNumbers(const QByteArray &xml)
{
    QStringList numbers;
    for (const QString &e : supplierElements(xml))
        numbers << cpfCnpjOf(e);
    numbers.sort();
    return numbers;
}

QString supplierStatus(const QList<StatusRow> &rows)
{
    for (const StatusRow &r : rows)
        if (r.element == "Fornecedor")
            return r.status + "/" + r.registros;
    return QString();
}

const QStringList MarchNumbers = {"00000000000457", "00011144477735", "11144477735",
                                  "11222333000181", "12345678900",    "33445566000186"};

// The March suppliers without the journal's creditor, plus April's.
QStringList sansJournal()
{
    QStringList n = MarchNumbers;
    n.removeAll("33445566000186");
    n << "77889900000166";
    n.sort();
    return n;
}

} // namespace

TEST(Fornecedores, JanuaryWritesThePayrollAndEachSupplierOnce)
{
    SupplierFixture f;
    const auto jan = f.generate(1);
    EXPECT_EQ(jan.outcome, RunOutcome::WrittenWithErrors);
    EXPECT_EQ(supplierStatus(jan.status), "0/2");
    const QStringList elements = supplierElements(jan.xml);
    ASSERT_EQ(elements.size(), 2) << jan.xml.toStdString();
    QStringList sorted = elements;
    sorted.sort();
    EXPECT_EQ(sorted[0].toStdString(), "  <Fornecedor>\n"
                                       "    <cpfCnpjCredor>00000000000000</cpfCnpjCredor>\n"
                                       "    <nomeDenoOuRazaJuridica>FOLHA DE "
                                       "PAGAMENTO</nomeDenoOuRazaJuridica>\n"
                                       "    <endereco>AV. CAPITAO ENE GARCEZ, 1</endereco>\n"
                                       "    <numero>000</numero>\n"
                                       "    <bairro>SEM BAIRRO</bairro>\n"
                                       "    <numeroCep>69301000</numeroCep>\n"
                                       "    <telefone>00000000</telefone>\n"
                                       "    <tipoCredor>2</tipoCredor>\n"
                                       "    <siglaUf>RR</siglaUf>\n"
                                       "    <municipio>BOA VISTA</municipio>\n"
                                       "  </Fornecedor>\n");
    EXPECT_EQ(sorted[1].toStdString(), "  <Fornecedor>\n"
                                       "    <cpfCnpjCredor>52998224725</cpfCnpjCredor>\n"
                                       "    <nomeDenoOuRazaJuridica>JOSE D AVILA  ME "
                                       "LTDA</nomeDenoOuRazaJuridica>\n"
                                       "    <endereco>RUA SAO JOAO  FUNDOS</endereco>\n"
                                       "    <numero>12</numero>\n"
                                       "    <bairro>CENTRO HISTORICO</bairro>\n"
                                       "    <numeroCep>69301000</numeroCep>\n"
                                       "    <telefone>(95) 32241234</telefone>\n"
                                       "    <tipoCredor>1</tipoCredor>\n"
                                       "    <siglaUf>RR</siglaUf>\n"
                                       "    <municipio>BOA VISTA</municipio>\n"
                                       "  </Fornecedor>\n");
    QXmlStreamReader reader(jan.xml);
    int count = 0;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Fornecedor"))
            ++count;
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(count, 2);

    // Generating January again rewrites the same two records: the payroll stays
    // one row.
    const auto again = f.generate(1);
    EXPECT_EQ(sentNumbers(again.xml), QStringList({"00000000000000", "52998224725"}));
    EXPECT_EQ(f.recorded(), QStringList({"00000000000000 01.2014", "52998224725 01.2014"}));

    // March: the suppliers first used up to March, not the one January sent, nor
    // the payroll. Generating March again gives the same records.
    const auto mar = f.generate(3);
    EXPECT_EQ(sentNumbers(mar.xml), MarchNumbers);
    EXPECT_EQ(supplierStatus(mar.status), "0/6");
    const auto marAgain = f.generate(3);
    EXPECT_EQ(sentNumbers(marAgain.xml), MarchNumbers);
    EXPECT_EQ(f.recorded().size(), 8);
    EXPECT_TRUE(f.recorded().contains("52998224725 01.2014"));

    // April: only the supplier first used in April.
    const auto apr = f.generate(4);
    EXPECT_EQ(sentNumbers(apr.xml), QStringList({"77889900000166"}));
}

TEST(Fornecedores, FirstGenerationInAprilRecordsEverythingUnderJanuary)
{
    SupplierFixture f;
    const auto apr = f.generate(4);
    EXPECT_TRUE(supplierElements(apr.xml).isEmpty()) << apr.xml.toStdString();
    EXPECT_EQ(supplierStatus(apr.status), "3/");
    // April's dates: the March journal's creditor is not selected, and the
    // payroll is a January generation's own.
    QStringList expected;
    for (const QString &n : sansJournal() + QStringList{"52998224725"})
        expected << n + " 01.2014";
    expected.sort();
    EXPECT_EQ(f.recorded().join(" | ").toStdString(), expected.join(" | ").toStdString());
    // January's own generation then records January's selection anew, and the
    // next April generation records the rest under April.
    const auto jan = f.generate(1);
    EXPECT_EQ(sentNumbers(jan.xml), QStringList({"00000000000000", "52998224725"}));
    const auto aprAgain = f.generate(4);
    EXPECT_EQ(sentNumbers(aprAgain.xml).join(" ").toStdString(), sansJournal().join(" ").toStdString());
}

TEST(Fornecedores, TypeAndNumberFormsOfEachCreditor)
{
    SupplierFixture f;
    f.generate(1);
    f.generate(3);
    struct Case {
        const char *creditor;
        const char *cpfCnpj;
        const char *tipo;
        const char *nome;
        const char *cidade;
    };
    const Case cases[] = {
        {"CPF with punctuation", "52998224725", "1", "JOSE D AVILA  ME LTDA", "BOA VISTA"},
        {"CNPJ with punctuation", "11222333000181", "2", "COMERCIAL NORTE LTDA", "MUCAJAI"},
        {"no taxpayer number", "00000000000457", "3", "SEM DOCUMENTO LTDA", "BOA VISTA"},
        {"CPF without punctuation", "00011144477735", "2", "PRESTADOR SEM PONTOS", "BOA VISTA"},
        {"CPF with wrong digits", "12345678900", "1", "CPF COM DIGITO ERRADO", "BOA VISTA"},
        {"personnel kind with CODTIP 01", "11144477735", "1", "AUTONOMO DO TIPO UM", "BOA VISTA"},
        {"journal creditor", "33445566000186", "2", "CREDOR DO DIARIO DE MARCO", "BOA VISTA"},
        {"payroll", "00000000000000", "2", "FOLHA DE PAGAMENTO", "BOA VISTA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.creditor);
        auto q = f.dm->qrAtualiza(QString("SELECT TIPO, NOME, CIDADE, UF, ENDERECO, "
                                          "NUMERO, BAIRRO, CEP, FONE "
                                          "FROM SAGRES_FORNECEDOR WHERE CPFCNPJ = '%1'")
                                      .arg(c.cpfCnpj));
        ASSERT_TRUE(q->next());
        EXPECT_EQ(q->value(0).toString(), c.tipo);
        EXPECT_EQ(q->value(1).toString(), c.nome);
        EXPECT_EQ(q->value(2).toString(), c.cidade);
        EXPECT_EQ(q->value(3).toString(), "RR");
        if (QString(c.cpfCnpj) == "11222333000181") {
            EXPECT_EQ(q->value(4).toString(), "RUA B");
            EXPECT_EQ(q->value(5).toString(), "100");
            EXPECT_EQ(q->value(8).toString(), "9532240000");
        } else if (QString(c.cpfCnpj) == "00011144477735") {
            EXPECT_EQ(q->value(4).toString(), "NAO INFORMADO");
            EXPECT_EQ(q->value(5).toString(), "0");
            EXPECT_EQ(q->value(6).toString(), "NAO INFORMADO");
            EXPECT_EQ(q->value(7).toString(), "00000000");
            EXPECT_EQ(q->value(8).toString(), "NAO INFORMADO");
        }
    }
    // Never selected: personnel-only creditor, other entity, zero amount,
    // extra-budget card.
    for (const char *absent : {"39053344705", "81111111111", "90000000000", "91000000000", "92000000000"}) {
        auto q = f.dm->qrAtualiza(QString("SELECT COUNT(*) FROM SAGRES_FORNECEDOR WHERE CPFCNPJ = '%1'").arg(absent));
        ASSERT_TRUE(q->next());
        EXPECT_EQ(q->value(0).toInt(), 0) << absent;
    }
}

TEST(Fornecedores, RegistrationChecksOfTheMonth)
{
    SupplierFixture f;
    // Without the municipality's city the payroll and the creditor that takes it
    // are reported.
    f.sql("UPDATE CADCLI SET CID = NULL");
    const auto jan = f.generate(1);
    const auto apr = f.generate(4); // April: short name of creditor 70 and the March ones
    const QString fix = "INFORME NO MODULO CONTAS MENU CADASTROS AUXILIARES, 3-FORNECEDORES";
    struct Case {
        const QList<ErrorRow> *log;
        const char *id;
        QString erro;
        QString solucao;
    };
    const Case cases[] = {
        {&jan.errors, "03.000.000/0001-00", "FORNECEDOR NÃO CADASTRADO [SEM TIPO]",
         "FAÇA O CADASTRO NO MODULO CONTAS MENU CADASTROS AUXILIARES, "
         "3-FORNECEDORES"},
        {&jan.errors, "11.222.333/0001-81", "FORNECEDOR EM DUPLICIDADE",
         "INFORME NESSE MESMO MÓDULO EM UTILITÁRIOS > ACERTA CADASTRO "
         "DUPLICADOS"},
        {&jan.errors, "FOLHA (INTERNO)", "CIDADE DO FORNECEDOR INVALIDO",
         "*INFORME NO MODULO CONTAS MENU PARAMETROS 5-SISTEMA >> 2-INFORMAÇÕES "
         "DA ENTIDADE"},
        {&jan.errors, "10", "CIDADE DO FORNECEDOR INVALIDO", fix},
        {&apr.errors, "457", "CPF/CNPJ DO FORNECEDOR INVALIDO", fix},
        {&apr.errors, "40", "CPF/CNPJ DO FORNECEDOR INVALIDO", fix},
        {&apr.errors, "50", "CPF/CNPJ DO FORNECEDOR INVALIDO", fix},
        {&apr.errors, "70", "NOME DO FORNECEDOR INVALIDO, DEVE TER NO MINIMO 10 CARACTERES", fix},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        bool found = false;
        for (const ErrorRow &e : *c.log) {
            if (e.id != c.id)
                continue;
            found = true;
            EXPECT_EQ(e.seq, 10);
            EXPECT_EQ(e.tipo, "FORNECEDORES");
            EXPECT_EQ(e.erro, c.erro);
            EXPECT_EQ(e.solucao, c.solucao);
        }
        EXPECT_TRUE(found);
    }
    // Registered entities, valid creditors and the journal's creditor log
    // nothing.
    for (const ErrorRow &e : apr.errors)
        EXPECT_TRUE(
            QStringList({"03.000.000/0001-00", "11.222.333/0001-81", "10", "457", "40", "50", "70"}).contains(e.id))
            << e.id.toStdString() << " " << e.erro.toStdString();
}

TEST(Fornecedores, ARefusedSupplierOfTheMonthKeepsWhatTheMonthHadRecorded)
{
    SupplierFixture f;
    f.generate(1);
    const auto first = f.generate(3);
    ASSERT_EQ(sentNumbers(first.xml), MarchNumbers);
    const QStringList before = f.recorded();

    // A new March supplier, and the database now refuses one recorded in the
    // middle of the month's list: regenerating must not lose the others.
    f.sql("INSERT INTO DESFOR (CODIF, INSMF, NOME, CEPCI, UF) VALUES (71, "
          "'55.667.788/0001-86', 'NOVO DE MARCO LTDA', "
          "'Boa Vista', 'RR')");
    f.sql("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, CATEGORIA, GRUPO, "
          "ELEMENTO, DATAE, VADEM) VALUES "
          "(20, '00071', 1, 71, '3', '3', '30', '25.03.2014', 71)");
    f.sql("INSERT INTO TESTE_RECUSA (CPFCNPJ) VALUES ('12345678900')");
    const auto refused = f.generate(3);
    EXPECT_EQ(refused.outcome, RunOutcome::WrittenWithErrors);
    EXPECT_EQ(f.recorded(), before);
    EXPECT_EQ(sentNumbers(refused.xml), MarchNumbers);
    bool logged = false;
    for (const ErrorRow &e : refused.errors)
        if (e.id == "03.2014") {
            logged = true;
            EXPECT_EQ(e.erro.toStdString(), "FORNECEDORES DO MÊS 03.2014 NÃO REGRAVADOS, MANTIDOS "
                              "OS REGISTROS DA GERAÇÃO ANTERIOR");
        }
    EXPECT_TRUE(logged);

    // The next generation repairs the month.
    f.sql("DELETE FROM TESTE_RECUSA");
    const auto repaired = f.generate(3);
    EXPECT_EQ(sentNumbers(repaired.xml), QStringList(MarchNumbers) << "55667788000186");
}

TEST(Fornecedores, ARefusedNewSupplierIsReportedAndPickedUpLater)
{
    SupplierFixture f;
    f.generate(1);
    f.sql("INSERT INTO TESTE_RECUSA (CPFCNPJ) VALUES ('12345678900')");
    ExportRun run(*f.dm, f.dialogs);
    SupplierRecording recording;
    run.registerWriter("Fornecedores", [&](ExportRun &r) {
        ElementWriter w(r, {"Fornecedor", "CadastrosAuxiliares", "10. FORNECEDORES"});
        recording = GRAVA_Fornecedores(r, w, "03.2014");
        w.finish();
    });
    EXPECT_EQ(run.run(f.options(3)), RunOutcome::WrittenWithErrors);
    EXPECT_EQ(recording.selected, 7);
    EXPECT_EQ(recording.rejected, QStringList({"12345678900"}));
    EXPECT_FALSE(recording.keptPrevious);
    QStringList recorded = recording.recorded;
    recorded.sort();
    QStringList expected = MarchNumbers;
    expected.removeAll("12345678900");
    EXPECT_EQ(recorded, expected);
    bool logged = false;
    for (const ErrorRow &e : run.errorLog().rows())
        if (e.id == "12345678900") {
            logged = true;
            EXPECT_TRUE(e.erro.startsWith("FORNECEDOR NÃO GRAVADO NO CONTROLE DE ENVIO [")) << e.erro.toStdString();
            EXPECT_TRUE(e.erro.contains("gravacao recusada")) << e.erro.toStdString();
        }
    EXPECT_TRUE(logged);
    EXPECT_EQ(f.recorded().size(), 2 + 5);

    f.sql("DELETE FROM TESTE_RECUSA");
    const auto later = f.generate(3);
    EXPECT_EQ(sentNumbers(later.xml), MarchNumbers);
}
