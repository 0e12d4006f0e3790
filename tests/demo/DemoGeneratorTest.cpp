/*
 * Checks what the demo generator builds: the main tables are populated, the journal balances and
 * covers every current-account kind, and the planted problems are present. It also checks that a
 * fresh build reproduces the shared build's files and rows, that exported months give a
 * well-formed commitments file, and that the CPF, CNPJ and money helpers behave. Each fixture test
 * works on its own copy, made by DemoInstallation::copyInto in SetUp, and opens the host or PCASP
 * database through Connections::Scoped. contentHash and count are the query helpers the checks are
 * built on.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QXmlStreamReader>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include "DemoInstallation.h"
#include "ExportTestSupport.h"
#include "config/IniFile.h"
#include "data/Connections.h"
#include "demo/DemoGenerator.h"
#include "demo/DemoSupport.h"

namespace {

// Hash of a few ordered selections covering the generated volume.
QByteArray contentHash(const QString &database)
{
    // A scoped connection to the given database; a failed open is reported but the hash is still
    // computed and returned.
    Connections::Scoped conn(QStringLiteral("demo-hash"), database, DbSettings::fromEnvironment());
    EXPECT_TRUE(conn.isOpen()) << conn.error().toStdString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each selection is ordered, so the rows arrive in a fixed order and two equal databases give
    // the same hash.
    const QStringList statements = {
        QStringLiteral("SELECT * FROM DESPES ORDER BY PKEMP"),
        QStringLiteral("SELECT * FROM DESSUB ORDER BY PKEMP, NUMSUB"),
        QStringLiteral("SELECT * FROM DESFOR ORDER BY CODIF"),
        QStringLiteral("SELECT * FROM RATEIO_PAGAMENTO ORDER BY ID"),
        QStringLiteral("SELECT * FROM CONDIA_TCE ORDER BY SEQ_SAGRES, BALCO, DEBIT, CREDI, NDOC"),
        QStringLiteral("SELECT * FROM TCEPI_AGENTEPOLITICO ORDER BY CODIGO"),
    };
    for (const QString &sql : statements) {
        QSqlQuery q(conn.db());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        // The column count is read once per statement, before stepping through its rows.
        const int columns = q.record().count();
        while (q.next())
            for (int i = 0; i < columns; ++i)
                hash.addData(q.value(i).toString().toUtf8() + '|');
    }
    // The SHA-256 result as 64 hexadecimal characters, comparable with EXPECT_EQ.
    return hash.result().toHex();
}

int count(const QSqlDatabase &db, const QString &sql)
{
    // An empty value maps to -1. A greater-than-zero check and an equal-to-zero check both fail on
    // it.
    const QString value = firstValue(db, sql);
    return value.isEmpty() ? -1 : value.toInt();
}

// A copy of the demo of its own for each test.
class DemoGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // A failed copy stops the test before it opens anything.
        ASSERT_FALSE(DemoInstallation::copyInto(folder(), &error).isEmpty()) << error.toStdString();
    }
    // Recomputed from dir on each call; the copy always lives under "demo".
    QString folder() const { return dir.file(QStringLiteral("demo")); }

    TestDir dir;
};

TEST_F(DemoGeneratorTest, MainTablesHoldRows)
{
    Connections::Scoped host(QStringLiteral("demo-test"), DemoGenerator::hostDatabasePath(folder()),
                             DbSettings::fromEnvironment());
    ASSERT_TRUE(host.isOpen()) << host.error().toStdString();
    // Twenty tables, each of which must hold at least one row.
    for (const char *table : {"CADCLI", "TABEMPRESA", "TABUNIDADE", "DESDIS", "DESORC", "RECDIS", "DESPES", "DESSUB",
                              "ORDPAG", "RATEIO_PAGAMENTO", "RECEIT", "DESFOR", "DESCON", "CONCILIA_PENDENCIA",
                              "CONDIA_TCE", "CONPLA_TCE", "CADDECRETO", "TCEPI_AGENTEPOLITICO", "TCEPI_GESTOR",
                              "TCEPI_ORDENADOR"})
        EXPECT_GT(count(host.db(), QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)), 0) << table;
    // Exactly one CADCLI row must be for exercise 2014 in state RR.
    EXPECT_EQ(count(host.db(), QStringLiteral("SELECT COUNT(*) FROM CADCLI WHERE MEXER = '2014' AND EST = 'RR'")), 1);
    // Index statistics are those of the loaded tables, as on a host in use,
    // not the zero of the empty tables the indexes were made on.
    const QString noStatistics = firstValue(host.db(), "SELECT COUNT(*) FROM RDB$INDICES WHERE "
                                                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_NAME IN "
                                                       "('CONDIA_TCE', 'DESPES', 'ORDPAG') AND "
                                                       "COALESCE(RDB$STATISTICS, 0) = 0");
    // firstValue returns text, so the count is compared as the string "0".
    EXPECT_EQ(noStatistics, "0");
    Connections::Scoped pcasp(QStringLiteral("demo-test"), DemoGenerator::pcaspDatabasePath(folder()),
                              DbSettings::fromEnvironment());
    ASSERT_TRUE(pcasp.isOpen()) << pcasp.error().toStdString();
    // The PCASP database must mark RR exactly once as not using the standard plan.
    EXPECT_EQ(count(pcasp.db(), QStringLiteral("SELECT COUNT(*) FROM ESTADOS_PCASP WHERE UF = 'RR' AND "
                                               "UTILIZA_PLANO_PADRAO = 'N'")),
              1);
    EXPECT_GT(count(pcasp.db(), QStringLiteral("SELECT COUNT(*) FROM TABCATEC WHERE UF = 'RR' AND ANO = '2014'")), 0);
}

TEST_F(DemoGeneratorTest, JournalIsBalancedAndHasEveryCurrentAccountKind)
{
    Connections::Scoped host(QStringLiteral("demo-test"), DemoGenerator::hostDatabasePath(folder()),
                             DbSettings::fromEnvironment());
    ASSERT_TRUE(host.isOpen());
    // For each code from (0) to (21), at least one journal line carrying SEQ_SAGRES must point at
    // an account whose ESPECIFIC starts with that code. The first four characters are trimmed:
    // "(7) X" gives "(7)".
    for (int kind = 0; kind <= 21; ++kind) {
        const QString code = QStringLiteral("(%1)").arg(kind);
        // The journal is joined to the plan by BALCO to reach ESPECIFIC.
        EXPECT_GT(count(host.db(), QStringLiteral("SELECT COUNT(*) FROM CONDIA_TCE A INNER JOIN CONPLA_TCE P ON "
                                                  "P.BALCO = A.BALCO WHERE TRIM(SUBSTRING(P.ESPECIFIC FROM 1 FOR 4)) "
                                                  "= '%1' AND NOT A.SEQ_SAGRES IS NULL")
                                       .arg(code)),
                  0)
            << code.toStdString();
    }
    // Every entry balances, so the accounts of an entity sum to zero.
    EXPECT_EQ(count(host.db(), QStringLiteral("SELECT COUNT(*) FROM (SELECT SEQ_SAGRES FROM CONDIA_TCE GROUP BY "
                                              "SEQ_SAGRES HAVING SUM(DEBIT) <> SUM(CREDI))")),
              0);
    // Apportionments agree with the payments of every month.
    EXPECT_EQ(count(host.db(), QStringLiteral("SELECT COUNT(*) FROM (SELECT B.PKEMP FROM RATEIO_PAGAMENTO B GROUP BY "
                                              "B.PKEMP, EXTRACT(MONTH FROM B.DTLAN) HAVING SUM(B.VALOR) <> (SELECT "
                                              "SUM(A.VAPAG) FROM DESSUB A WHERE A.PKEMP = B.PKEMP AND EXTRACT(MONTH "
                                              "FROM A.DTPAG) = EXTRACT(MONTH FROM B.DTLAN) AND EXTRACT(YEAR FROM "
                                              "A.DTPAG) = 2014))")),
              0);
}

TEST_F(DemoGeneratorTest, PlantedProblemsArePresent)
{
    Connections::Scoped host(QStringLiteral("demo-test"), DemoGenerator::hostDatabasePath(folder()),
                             DbSettings::fromEnvironment());
    ASSERT_TRUE(host.isOpen());
    struct Case {
        const char *what;
        const char *sql;
    };
    // Each query must find at least one row; the what text names the failing case.
    const Case cases[] = {
        {"payable of an extinct unit",
         "SELECT COUNT(*) FROM CALCULA_APAGAR('01.01.2010') C INNER JOIN DESDIS D ON D.FICHA = C.FICHA INNER JOIN "
         "DESPES P ON P.PKEMP = C.PKEMP WHERE P.CODLO_ANT NOT IN (SELECT T.CODLO FROM TABUNIDADE T)"},
        {"class without court code in use",
         "SELECT COUNT(*) FROM DESPES P JOIN TABCATEC T ON T.CATEC = P.CATEC WHERE COALESCE(T.COD_TCE, '') = ''"},
        {"source absent from the court table", "SELECT COUNT(*) FROM DESPES WHERE FRG = 998"},
        {"application code absent from the court table", "SELECT COUNT(*) FROM DESPES WHERE VINGRUPO = '777'"},
        {"unit without manager",
         "SELECT COUNT(*) FROM TABUNIDADE T WHERE NOT EXISTS (SELECT 1 FROM TCEPI_GESTOR G WHERE G.UNIDADE = T.CODLO)"},
        {"unit without ordainer but with commitments",
         "SELECT COUNT(*) FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA WHERE D.EXTRA = 'N' AND NOT EXISTS "
         "(SELECT 1 FROM TCEPI_ORDENADOR O WHERE O.UNIDADE = D.CODLO)"},
        {"unit without name", "SELECT COUNT(*) FROM TABUNIDADE WHERE COALESCE(NOME, '') = ''"},
        {"supplier without taxpayer number in a commitment",
         "SELECT COUNT(*) FROM DESPES P JOIN DESFOR F ON F.CODIF = P.CODIF WHERE F.INSMF IS NULL"},
        {"duplicated supplier",
         "SELECT COUNT(*) FROM (SELECT INSMF FROM DESFOR WHERE NOT INSMF IS NULL GROUP BY INSMF HAVING COUNT(*) > 1)"},
        {"short supplier name", "SELECT COUNT(*) FROM DESFOR WHERE CHAR_LENGTH(TRIM(NOME)) < 10"},
        {"supplier without city", "SELECT COUNT(*) FROM DESFOR WHERE CEPCI = '' AND UF = ''"},
        {"entity not registered as supplier",
         "SELECT COUNT(*) FROM TABEMPRESA E WHERE NOT EXISTS (SELECT 1 FROM DESFOR F WHERE F.INSMF = E.CGC)"},
        {"bank account without SAGRES fields", "SELECT COUNT(*) FROM DESCON WHERE AGENCIA_XML IS NULL AND "
                                               "BALCO_TCE <> '111110100'"},
        {"bank 000", "SELECT COUNT(*) FROM DESCON WHERE BANCO = '000' AND BALCO_TCE <> '111110100'"},
        {"cash box not classified 1", "SELECT COUNT(*) FROM DESCON WHERE BALCO_TCE = '111110100' AND CLASSPI <> '1'"},
        {"journal bank line without account type",
         "SELECT COUNT(*) FROM CONDIA_TCE WHERE BALCO = '111110200' AND COALESCE(CONTA_TIPO, '') = ''"},
        {"journal creditor line without taxpayer number",
         "SELECT COUNT(*) FROM CONDIA_TCE WHERE BALCO = '213110100' AND COALESCE(FORN_IDENT, '') = ''"},
        {"revenue card without court code in the journal",
         "SELECT COUNT(*) FROM CONDIA_TCE C JOIN RECDIS R ON R.CODRE = C.CODRE WHERE COALESCE(R.COD_TCE, '') = ''"},
        {"appropriation with element 00", "SELECT COUNT(*) FROM CONDIA_TCE WHERE SUBSTRING(CDCATEC FROM 8 FOR 2) = '00'"},
        {"transfer without receiving unit",
         "SELECT COUNT(*) FROM CONDIA_TCE WHERE BALCO = '351120100' AND COALESCE(ORGAORECEBEDOR, '') = ''"},
        {"PPA amendment without publication date",
         "SELECT COUNT(*) FROM PPA_CADASTRO WHERE TIPO_LANC = 'AL' AND DTPUBL IS NULL"},
        {"reinforcement", "SELECT COUNT(*) FROM DESPES WHERE REFORCO = 'S' AND NOT PKEMPA IS NULL"},
        {"commitment to a creditor of AUDESP type 3",
         "SELECT COUNT(*) FROM DESPES P JOIN DESFOR F ON F.CODIF = P.CODIF WHERE F.AUDESP_TIPO = '3' AND "
         "EXTRACT(YEAR FROM P.DATAE) = 2014"},
        {"payment order without sequence number with withholdings",
         "SELECT COUNT(*) FROM ORDPAG O JOIN SUBORD S ON S.ORDPG = O.ORDPG JOIN RECEIT R ON R.PKEMP = S.PKEMP AND "
         "R.NUMSUB = S.NUMSUB WHERE O.ORDPGSEQ IS NULL"},
        {"payable under a unit 99", "SELECT COUNT(*) FROM DESPES WHERE CODLO_ANT STARTING WITH '99'"},
        {"unprocessed payable of 2013 for a judicial sentence",
         "SELECT COUNT(*) FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA WHERE D.RPROC = 'N' AND D.BALCO LIKE "
         "'3211%' AND SUBSTRING(P.CATEC_ANT FROM 8 FOR 2) = '91' AND EXTRACT(YEAR FROM P.DATAE) = 2013"},
        {"payable of a merged entity",
         "SELECT COUNT(*) FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA JOIN TABEMPRESA E ON E.EMPRESA = "
         "D.EMPRESA WHERE E.INCORPORADO = 'S'"},
        {"payable wholly liquidated before the exercise",
         "SELECT COUNT(*) FROM DESPES P JOIN DESDIS D ON D.FICHA = P.FICHA WHERE D.RPROC = 'N' AND D.BALCO LIKE "
         "'3211%' AND P.VADEM = (SELECT SUM(L.VADEM) FROM VIEWLIQ L WHERE L.PKEMP = P.PKEMP AND "
         "EXTRACT(YEAR FROM L.DATAE) < 2014)"},
        {"withholding on a payable with a DESCONTO share",
         "SELECT COUNT(*) FROM RECEIT R JOIN DESPES P ON P.PKEMP = R.PKEMP JOIN DESDIS D ON D.FICHA = P.FICHA "
         "WHERE D.BALCO LIKE '3211%' AND EXISTS (SELECT 1 FROM RATEIO_PAGAMENTO S WHERE S.PKEMP = R.PKEMP AND "
         "S.CHEQN = 'DESCONTO' AND S.DTLAN = R.DTLAN)"},
        {"withholding on a payable without a DESCONTO share",
         "SELECT COUNT(*) FROM RECEIT R JOIN DESPES P ON P.PKEMP = R.PKEMP JOIN DESDIS D ON D.FICHA = P.FICHA "
         "WHERE D.BALCO LIKE '3211%' AND NOT EXISTS (SELECT 1 FROM RATEIO_PAGAMENTO S WHERE S.PKEMP = R.PKEMP "
         "AND S.CHEQN = 'DESCONTO')"},
    };
    for (const Case &c : cases)
        EXPECT_GT(count(host.db(), QString::fromLatin1(c.sql)), 0) << c.what;
    // The checks that end a run find nothing: the demo can always be exported.
    EXPECT_EQ(count(host.db(), QStringLiteral("SELECT COUNT(*) FROM CONDIA_TCE WHERE SEQ_SAGRES IS NULL")), 0);
    EXPECT_EQ(count(host.db(), QStringLiteral("SELECT COUNT(*) FROM ORDPAG O LEFT JOIN RATEIO_PAGAMENTO R ON "
                                              "R.ORDPG = O.ORDPG WHERE R.ID IS NULL")),
              0);
}

// A build of its own writes the installation's files and a local-mode INI
// naming its folder, asks for no column the DDL lacks, and gives the rows of
// the shared build: the same scale gives the same rows.
TEST_F(DemoGeneratorTest, ABuildWritesTheInstallationAndTheSameScaleGivesTheSameRows)
{
    // A second generator at the same scale 1, into its own folder "again".
    DemoGenerator second;
    QString error;
    const QString again = dir.file(QStringLiteral("again"));
    ASSERT_TRUE(second.generate(again, 1, &error)) << error.toStdString();
    // A non-empty list names the columns the build asked for and the DDL lacks; they are printed
    // space-separated.
    EXPECT_TRUE(second.missingColumns().isEmpty()) << second.missingColumns().join(u' ').toStdString();
    // The absolute path with a trailing slash, the exact form Caminho_Base_Dados must hold.
    const QString base = QFileInfo(again).absoluteFilePath() + u'/';
    // Seven files under the new folder: the INI, the host and PCASP databases, and four XML tables
    // for 2014.
    for (const QString &f : {QStringLiteral("ZELT.INI"), QStringLiteral("ARQ2014/ZELT2014.FDB"),
                             QStringLiteral("TABDEF/TCE_PCASP.FDB"), QStringLiteral("TABDEF/VUVUD_SUBELEMDESP_2014.XML"),
                             QStringLiteral("TABDEF/VUVUD_FONTE_RECURSO_2014.XML"),
                             QStringLiteral("TABDEF/VUVUD_CODIGO_APLICACAO_2014.XML"),
                             QStringLiteral("TABDEF/VUVUD_RECEITAORC_2014.XML")})
        EXPECT_TRUE(QFileInfo::exists(base + f)) << f.toStdString();
    IniFile ini(base + QStringLiteral("ZELT.INI"));
    EXPECT_EQ(ini.value(QStringLiteral("ZELT"), QStringLiteral("Ano")), QStringLiteral("2014"));
    // An empty Servidor is the local-mode setting.
    EXPECT_EQ(ini.value(QStringLiteral("ZELT"), QStringLiteral("Servidor")), QString());
    EXPECT_EQ(ini.value(QStringLiteral("ZELT"), QStringLiteral("Caminho_Base_Dados")), base);

    // The shared copy and the fresh build must hash alike, so the generator gives identical rows
    // at the same scale.
    EXPECT_EQ(contentHash(DemoGenerator::hostDatabasePath(folder())), contentHash(DemoGenerator::hostDatabasePath(again)));
    // Row counts of the shared build must equal those of the new generator.
    EXPECT_EQ(DemoInstallation::sharedRowCounts(), second.rowCounts());
}

// The months the demo exports: the commitments file carries every element
// kind it can, inside the frame of its own file, and parses.
TEST_F(DemoGeneratorTest, CommitmentsFileOfTheExportedMonths)
{
    const QString out = dir.file(QStringLiteral("saida"));
    QDir().mkpath(out);
    // Month 1 must also carry RestosApagar; month 3 must not, which is checked below.
    const QMap<int, QStringList> expected = {
        {1, {"Empenho", "Retencao", "RestosApagar", "RetencaoRP"}},
        {3, {"Empenho", "Retencao", "RetencaoRP"}},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const CliResult cli = runCli(QStringList{"--ini-dir", folder(), "--month", QString::number(it.key()), "--entity",
                                                 "1", "--out", out, "--on-question", "continue"}
                                     + cpfArguments());
        // Exit codes 0 and 1 are both accepted.
        EXPECT_LE(cli.exitCode, 1) << cli.err.toStdString();
        QFile file(out + QLatin1Char('/') + QString::number(it.key()) + QStringLiteral("/EmpenhoseRP.xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        // The exact start of the file: the declaration, a root whose default namespace is emp with
        // the gen and aux prefixes, PrestacaoContas, and the unit code 101 as the first header
        // child.
        EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<EmpenhoseRP xmlns=\"emp\" "
                                   "xmlns:gen=\"gen\" xmlns:aux=\"aux\">\n  <PrestacaoContas>\n    "
                                   "<aux:codigoUnidGestora>101</aux:codigoUnidGestora>\n"));
        QXmlStreamReader reader(xml);
        QMap<QString, int> kinds;
        while (!reader.atEnd()) {
            reader.readNext();
            // Only start tags in the default namespace "emp" are counted, by local name, so the
            // aux: header children are left out.
            if (reader.isStartElement() && reader.namespaceUri() == QLatin1String("emp"))
                ++kinds[reader.name().toString()];
        }
        // A parse error would leave the kind counts incomplete, so it is reported on its own.
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        for (const QString &kind : it.value())
            EXPECT_GT(kinds.value(kind), 0) << it.key() << " " << kind.toStdString();
        // In any month other than 1, RestosApagar must not appear at all.
        if (it.key() != 1) {
            EXPECT_EQ(kinds.value(QStringLiteral("RestosApagar")), 0);
        }
    }
}

TEST(DemoSupport, TaxpayerNumbersAndMoney)
{
    // A fixed seed of 7 makes the fifty rounds the same on every run.
    Demo::Random rng(7);
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(Demo::cpfValid(Demo::cpfDigits(rng)));
        // With false as the second argument the generated digits must fail validation, in every
        // round.
        EXPECT_FALSE(Demo::cpfValid(Demo::cpfDigits(rng, false)));
        EXPECT_TRUE(Demo::cnpjValid(Demo::cnpjDigits(rng)));
        EXPECT_FALSE(Demo::cnpjValid(Demo::cnpjDigits(rng, false)));
    }
    // Fixed, known-good numbers, checked independently of the random generator.
    EXPECT_TRUE(Demo::cpfValid(QStringLiteral("52998224725")));
    EXPECT_TRUE(Demo::cnpjValid(QStringLiteral("11222333000181")));
    EXPECT_EQ(Demo::formatCnpj(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    // money takes cents and writes a point before the last two digits: 123456 gives "1234.56", -5
    // gives "-0.05" and 0 gives "0.00".
    EXPECT_EQ(Demo::money(123456), QStringLiteral("1234.56"));
    EXPECT_EQ(Demo::money(-5), QStringLiteral("-0.05"));
    EXPECT_EQ(Demo::money(0), QStringLiteral("0.00"));
}

} // namespace
