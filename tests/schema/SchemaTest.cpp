/*
 * Checks a Firebird schema that TestDatabase builds afresh for every test: SetUp creates a host
 * and a pcasp database file in a temporary folder and opens a Connection to each. Connection wraps
 * Connections::Scoped with helpers that turn server errors into recorded test failures, so a test
 * keeps running and reports every broken statement. objectExists maps a kind word to a count query
 * on the RDB$ system tables, and EveryListedObjectExists drives it from a fixture listing. The
 * other tests insert rows and then check key generation, a foreign key, the procedures
 * CALCULA_APAGAR, CONCILIA and CONCILIA_SAGRES, and the view VIEWLIQ. ConciliaTest adds shared
 * account, book and pending rows before each of its tests.
 */
#include <QDate>
#include <QFile>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "data/Connections.h"

namespace {

// A connection to a test database with the statements the tests need.
class Connection : public Connections::Scoped {
public:
    // Passes the fixed name, the file path and settings read from the environment to Scoped;
    // whether the open succeeded is left to the caller, which checks isOpen.
    explicit Connection(const QString &path) : Scoped(QStringLiteral("schema"), path, DbSettings::fromEnvironment()) {}

    // Runs a statement and fails the test when the server rejects it.
    void run(const QString &sql)
    {
        QSqlQuery q(db());
        // EXPECT rather than ASSERT: a rejected statement is recorded with its text and the
        // server's message, but the test goes on.
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << "\n" << q.lastError().text().toStdString();
    }

    // Rows of a query as lists of values.
    QList<QVariantList> rows(const QString &sql)
    {
        QList<QVariantList> out;
        QSqlQuery q(db());
        // Rows are read once, in order, so the query need not keep earlier rows for scrolling
        // back.
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            // A failed query records a failure and gives an empty list, so callers see no rows
            // instead of stopping.
            ADD_FAILURE() << sql.toStdString() << "\n" << q.lastError().text().toStdString();
            return out;
        }
        while (q.next()) {
            QVariantList row;
            // The column count comes from the current record, so every row holds one value per
            // selected column.
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }

    // Gives the first column of the first row, or a null QVariant when the query fails or returns
    // nothing; toInt on that null value gives 0.
    QVariant scalar(const QString &sql)
    {
        const QList<QVariantList> r = rows(sql);
        if (r.isEmpty() || r.first().isEmpty())
            return QVariant();
        return r.first().first();
    }

};

QString fixture(const QString &name)
{
    // SAGRES_TEST_DATA_DIR is a string macro set at build time; the fixture name is appended after
    // a '/'.
    return QStringLiteral(SAGRES_TEST_DATA_DIR) + QLatin1Char('/') + name;
}

QString readFixture(const QString &name)
{
    QFile f(fixture(name));
    // An unreadable fixture records a failure and yields an empty string; EveryListedObjectExists
    // then checks no lines and also fails on its count.
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << f.fileName().toStdString();
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets new database files inside m_dir, so rows and sequence values never carry
        // over between tests; an empty returned path counts as a failure.
        const QString host = TestDatabase::createHost(m_dir.file(QStringLiteral("ZELT2014.FDB")));
        const QString pcasp = TestDatabase::createPcasp(m_dir.file(QStringLiteral("TCE_PCASP.FDB")));
        // An ASSERT failing here keeps the test body from running; subclasses must check
        // HasFatalFailure themselves, since the connections may still be null.
        ASSERT_FALSE(host.isEmpty());
        ASSERT_FALSE(pcasp.isEmpty());
        m_host = std::make_unique<Connection>(host);
        m_pcasp = std::make_unique<Connection>(pcasp);
        ASSERT_TRUE(m_host->isOpen()) << m_host->error().toStdString();
        ASSERT_TRUE(m_pcasp->isOpen()) << m_pcasp->error().toStdString();
    }
    void TearDown() override
    {
        // Closes both connections at the end of each test, before the fixture and its temporary
        // folder are destroyed.
        m_host.reset();
        m_pcasp.reset();
    }

    TestDir m_dir;
    std::unique_ptr<Connection> m_host;
    std::unique_ptr<Connection> m_pcasp;
};

// Prepares the query, binds the values positionally in the order given, and answers true only when
// the first column of the first row is a positive count; a prepare or execute failure records a
// failure and answers false.
bool systemRowExists(Connection &c, const QString &sql, const QStringList &values)
{
    QSqlQuery q(c.db());
    if (!q.prepare(sql)) {
        ADD_FAILURE() << sql.toStdString() << "\n" << q.lastError().text().toStdString();
        return false;
    }
    for (const QString &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        ADD_FAILURE() << sql.toStdString() << "\n" << q.lastError().text().toStdString();
        return false;
    }
    // COUNT(*) gives one row even when nothing matches, so the answer then rests on the count
    // being 0.
    return q.next() && q.value(0).toInt() > 0;
}

// For COLUMN and OUTPUT the name is "OWNER.MEMBER": "DESPES.VADEM" gives owner "DESPES" and member
// "VADEM"; any text after a second dot stays in the member. Other kinds use the whole name.
bool objectExists(Connection &c, const QString &kind, const QString &name)
{
    const QString owner = name.section(QLatin1Char('.'), 0, 0);
    const QString member = name.section(QLatin1Char('.'), 1);
    // TRIM is needed because the system tables store names blank-padded. Rows with view BLR and
    // system relations are excluded, so a view such as VIEWLIQ is never found as a TABLE.
    if (kind == QLatin1String("TABLE"))
        return systemRowExists(c,
                               QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE TRIM(RDB$RELATION_NAME) = ? "
                                              "AND RDB$VIEW_BLR IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                               {name});
    if (kind == QLatin1String("VIEW"))
        return systemRowExists(c,
                               QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE TRIM(RDB$RELATION_NAME) = ? "
                                              "AND RDB$VIEW_BLR IS NOT NULL"),
                               {name});
    if (kind == QLatin1String("COLUMN"))
        return systemRowExists(c,
                               QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                                              "WHERE TRIM(RDB$RELATION_NAME) = ? AND TRIM(RDB$FIELD_NAME) = ?"),
                               {owner, member});
    if (kind == QLatin1String("PROCEDURE"))
        return systemRowExists(c,
                               QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE TRIM(RDB$PROCEDURE_NAME) = ?"),
                               {name});
    // Only output parameters (type 1) count, so an input parameter of the same name is not found.
    if (kind == QLatin1String("OUTPUT"))
        return systemRowExists(c,
                               QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS "
                                              "WHERE TRIM(RDB$PROCEDURE_NAME) = ? AND TRIM(RDB$PARAMETER_NAME) = ? "
                                              "AND RDB$PARAMETER_TYPE = 1"),
                               {owner, member});
    if (kind == QLatin1String("GENERATOR"))
        return systemRowExists(c,
                               QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE TRIM(RDB$GENERATOR_NAME) = ?"),
                               {name});
    // An unknown kind records a failure and answers false, so its line is also listed as missing.
    ADD_FAILURE() << "unknown kind " << kind.toStdString();
    return false;
}

} // namespace

TEST_F(SchemaTest, EveryListedObjectExists)
{
    // Each line is "database kind name"; blank lines and lines starting with '#' are skipped. For
    // example "host COLUMN despes.vadem" is looked up on the host database as COLUMN
    // "DESPES.VADEM".
    const QStringList lines = readFixture(QStringLiteral("schema_objects.txt")).split(QLatin1Char('\n'));
    QStringList missing;
    int checked = 0;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A malformed line stops the test at once rather than being counted as a missing object.
        ASSERT_EQ(parts.size(), 3) << "bad line: " << line.toStdString();
        ASSERT_TRUE(parts[0] == QLatin1String("host") || parts[0] == QLatin1String("pcasp")) << line.toStdString();
        Connection &c = parts[0] == QLatin1String("host") ? *m_host : *m_pcasp;
        ++checked;
        // Names are uppercased because unquoted identifiers are stored in upper case in the system
        // tables.
        if (!objectExists(c, parts[1], parts[2].toUpper()))
            missing << line;
    }
    // The lower bound on the number of checked lines keeps a truncated or empty fixture from
    // passing with nothing checked.
    EXPECT_GT(checked, 300);
    // All missing objects are reported together, one line each, rather than only the first.
    EXPECT_TRUE(missing.isEmpty()) << "missing:\n" << missing.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SchemaTest, MissingObjectIsReported)
{
    // Guards the lookups above against answering yes to everything.
    EXPECT_FALSE(objectExists(*m_host, QStringLiteral("TABLE"), QStringLiteral("NO_SUCH_TABLE")));
    EXPECT_FALSE(objectExists(*m_host, QStringLiteral("COLUMN"), QStringLiteral("DESPES.NO_SUCH_COLUMN")));
    EXPECT_FALSE(objectExists(*m_host, QStringLiteral("TABLE"), QStringLiteral("VIEWLIQ")));
    // The same table name looked up on the other database must not be found, which shows that the
    // two connections reach different files.
    EXPECT_FALSE(objectExists(*m_pcasp, QStringLiteral("TABLE"), QStringLiteral("DESPES")));
    EXPECT_FALSE(objectExists(*m_host, QStringLiteral("OUTPUT"), QStringLiteral("CONCILIA.DATA")));
}

TEST_F(SchemaTest, ZeroOrNullKeyTakesNextNumber)
{
    struct Case {
        const char *table;
        const char *key;
        const char *columns;
        const char *values;
    };
    const Case cases[] = {
        {"TCEPI_AGENTEPOLITICO", "CODIGO", "NOME, TIPO", "'AGENTE', '1'"},
        {"TCEPI_GESTOR", "CODIGO", "UNIDADE", "'0201'"},
        {"TCEPI_ORDENADOR", "CODIGO", "UNIDADE", "'0201'"},
        {"SAGRES_CONCILIA", "ID", "EMPRESA, REF, BANCO, AGENCIA, CONTA, TIPOCONTA",
         "1, '03.2014', '001', '000123', '000000012345', '1'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        // The first arg fills %1 to %3 and leaves %4 and %5 for each insert below. For the gestor
        // case this gives "INSERT INTO TCEPI_GESTOR (CODIGO, UNIDADE) VALUES (%4, %5)", and then
        // "VALUES (0, '0201')".
        const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                                   .arg(QLatin1String(c.table), QLatin1String(c.key), QLatin1String(c.columns));
        m_host->run(insert.arg(QStringLiteral("0"), QLatin1String(c.values)));
        m_host->run(insert.arg(QStringLiteral("0"), QLatin1String(c.values)));
        m_host->run(insert.arg(QStringLiteral("NULL"), QLatin1String(c.values)));
        m_host->run(insert.arg(QStringLiteral("50"), QLatin1String(c.values)));
        QList<int> keys;
        for (const QVariantList &r : m_host->rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                                                       .arg(QLatin1String(c.key), QLatin1String(c.table))))
            keys << r.first().toInt();
        // The keys 0, 0, NULL and 50, inserted in that order, must read back as 1, 2, 3 and 50:
        // zero and NULL are each replaced by the next number, and an explicit non-zero key is
        // kept.
        EXPECT_EQ(keys, (QList<int>{1, 2, 3, 50}));
    }
}

TEST_F(SchemaTest, ConciliaIdFollowsItsSequenceAfterRestart)
{
    // The reconciliation writer moves the sequence past the table's maximum.
    m_host->run(QStringLiteral("ALTER SEQUENCE GEN_SAGRES_CONCILIA_ID RESTART WITH 41"));
    m_host->run(QStringLiteral("INSERT INTO SAGRES_CONCILIA (EMPRESA, REF, BANCO, AGENCIA, CONTA, TIPOCONTA, ID) "
                               "VALUES (1, '03.2014', '001', '000123', '000000012345', '1', 0)"));
    // After RESTART WITH 41, the row inserted with ID 0 gets 42. GEN_ID with a step of 0 reads the
    // generator without moving it, and it must also be at 42.
    EXPECT_EQ(m_host->scalar(QStringLiteral("SELECT ID FROM SAGRES_CONCILIA")).toInt(), 42);
    EXPECT_EQ(m_host->scalar(QStringLiteral("SELECT CAST(GEN_ID(GEN_SAGRES_CONCILIA_ID, 0) AS INTEGER) "
                                            "FROM RDB$DATABASE"))
                  .toInt(),
              42);
}

TEST_F(SchemaTest, ReferencedAgentCannotBeDeleted)
{
    // With key 0 the agent receives 1, by the rule checked above, and the gestor row refers to it
    // through CODIGO_AG = 1.
    m_host->run(QStringLiteral("INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, NOME, TIPO) VALUES (0, 'A', '1')"));
    m_host->run(QStringLiteral("INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE) VALUES (0, 1, '0201')"));
    QSqlQuery q(m_host->db());
    EXPECT_FALSE(q.exec(QStringLiteral("DELETE FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 1")));
    // The error text is expected to name a constraint starting with "FK_", which tells this
    // rejection apart from any other failure.
    EXPECT_TRUE(q.lastError().text().toUpper().contains(QLatin1String("FK_"))) << q.lastError().text().toStdString();
}

TEST_F(SchemaTest, CalculaApagarReturnsWhatIsStillOpenAtTheDate)
{
    // The EMPRESA value of 2 checked in every output row appears only in this DESDIS row, which is
    // reached through FICHA 7.
    m_host->run(QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA, BALCO) "
                               "VALUES (7, 2, '0201', 'N', '32110000')"));
    m_host->run(QStringLiteral("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, VADEM) "
                               "VALUES (1, '100', 7, '10.05.2013', 1000)"));
    m_host->run(QStringLiteral("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, VADEM) "
                               "VALUES (2, '101', 7, '20.06.2013', 300)"));
    m_host->run(QStringLiteral("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, VADEM) "
                               "VALUES (3, '102', 7, '15.02.2014', 80)"));
    m_host->run(QStringLiteral("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (1, 1, '01.12.2013', 400)"));
    m_host->run(QStringLiteral("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (1, 2, '10.02.2014', 100)"));
    m_host->run(QStringLiteral("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (2, 1, '30.12.2013', 300)"));

    struct Case {
        const char *date;
        QList<QPair<int, double>> open; // PKEMP, VADEM
    };
    // Traced from the rows above. On 01.01.2014, commitment 1 is 1000 - 400 = 600, commitment 2 is
    // 300 - 300 = 0 and so is left out, and commitment 3 is not yet issued. On 01.03.2014 the
    // results are 1000 - 400 - 100 = 500 and 80. On 01.06.2013 only commitment 1 exists, with
    // nothing paid.
    const Case cases[] = {
        {"01.01.2014", {{1, 600.0}}},
        {"01.03.2014", {{1, 500.0}, {3, 80.0}}},
        {"01.06.2013", {{1, 1000.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        QList<QPair<int, double>> got;
        for (const QVariantList &r : m_host->rows(
                 QStringLiteral("SELECT PKEMP, VADEM, FICHA, EMPRESA FROM CALCULA_APAGAR('%1') ORDER BY PKEMP")
                     .arg(QLatin1String(c.date)))) {
            // In this procedure VADEM holds the amount still open at the date, not the original
            // commitment.
            got << qMakePair(r[0].toInt(), r[1].toDouble());
            EXPECT_EQ(r[2].toInt(), 7);
            EXPECT_EQ(r[3].toInt(), 2);
        }
        EXPECT_EQ(got, c.open);
    }
}

TEST_F(SchemaTest, ViewliqListsLiquidatedParcels)
{
    m_host->run(QStringLiteral("INSERT INTO DESSUB (PKEMP, NUMSUB, DTLIQ, VALIQ, DTPAG, VAPAG) "
                               "VALUES (1, 1, '05.11.2013', 400, '01.12.2013', 400)"));
    m_host->run(QStringLiteral("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (1, 2, '10.02.2014', 100)"));
    m_host->run(QStringLiteral("INSERT INTO DESSUB (PKEMP, NUMSUB, DTLIQ, VALIQ) VALUES (2, 1, '20.12.2013', 250)"));
    m_host->run(QStringLiteral("INSERT INTO DESSUB (PKEMP, NUMSUB, VALIQ) VALUES (3, 1, 99)"));
    const QList<QVariantList> rows = m_host->rows(
        QStringLiteral("SELECT PKEMP, DATAE, VADEM FROM VIEWLIQ ORDER BY PKEMP, DATAE"));
    // Of the four parcels, three appear. A parcel without a liquidation date shows its payment
    // date and value, which gives 10.02.2014 and 100. The parcel with only VALIQ 99 and no dates
    // is left out.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[0][1].toDate(), QDate(2013, 11, 5));
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 400.0);
    EXPECT_EQ(rows[1][1].toDate(), QDate(2014, 2, 10));
    EXPECT_DOUBLE_EQ(rows[1][2].toDouble(), 100.0);
    EXPECT_EQ(rows[2][0].toInt(), 2);
    // Only the 400 dated 2013 counts for commitment 1, because its 100 is dated 2014.
    EXPECT_DOUBLE_EQ(rows[2][2].toDouble(), 250.0);
    // The carried-over payables statement subtracts liquidations of earlier years.
    EXPECT_DOUBLE_EQ(m_host->scalar(QStringLiteral("SELECT SUM(VADEM) FROM VIEWLIQ WHERE PKEMP = 1 "
                                                   "AND EXTRACT(YEAR FROM DATAE) < 2014"))
                         .toDouble(),
                     400.0);
}

// Before each test, adds two bank accounts, 1234 (XML account 12345, class 1) and 9999 (XML
// account 99999, class 2), book lines for account 12345, and three pending items on account 1234.
class ConciliaTest : public SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // If the base SetUp stopped on an ASSERT, the connections may be missing, so nothing more
        // is inserted.
        if (HasFatalFailure())
            return;
        m_host->run(QStringLiteral(
            "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, BALCO, BALCO_TCE, CLASSPI, EMPRESA, CONTA_XML, DV_CONTA_XML, DT_INSERIR) "
            "VALUES ('1234', '001', '0001', '111200', '111110200', '1', 1, '12345', '6', '01.01.2014')"));
        m_host->run(QStringLiteral(
            "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, BALCO, BALCO_TCE, CLASSPI, EMPRESA, CONTA_XML, DV_CONTA_XML, DT_INSERIR) "
            "VALUES ('9999', '104', '0002', '111300', '111110200', '2', 1, '99999', '0', '01.01.2014')"));
        // Book movements of account 12345: +1000 and -250 up to March, +70 in April;
        // a non-cash line with the same account number must not count.
        const char *lines[] = {
            "1, '05.01.2014', '111110200', 1000, 0, '12345'",
            "2, '10.03.2014', '111110200', 0, 250, '12345'",
            "3, '02.04.2014', '111110200', 70, 0, '12345'",
            "4, '10.03.2014', '622130000', 0, 999, '12345'",
        };
        // Each value list fills %1, and every line gets UG 1.
        for (const char *l : lines)
            m_host->run(QStringLiteral("INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, DEBIT, CREDI, CONTA_XML, UG) "
                                       "VALUES (%1, 1)")
                            .arg(QLatin1String(l)));
        // The pending items are a cheque from 20.03 still open, a deposit from 25.02 cleared on
        // 05.03, and a fee from 02.04; each is given ID 0.
        m_host->run(QStringLiteral("INSERT INTO CONCILIA_PENDENCIA (ID, CONTA, GRUPO, NOME, DTLAN, CHEQN, CREDI, DEBIT) "
                                   "VALUES (0, '1234', 1, 'CHEQUE EMITIDO', '20.03.2014', '000777', 120, 0)"));
        m_host->run(QStringLiteral("INSERT INTO CONCILIA_PENDENCIA (ID, CONTA, GRUPO, NOME, DTLAN, CREDI, DEBIT, DTBAIXA) "
                                   "VALUES (0, '1234', 2, 'DEPOSITO', '25.02.2014', 0, 40, '05.03.2014')"));
        m_host->run(QStringLiteral("INSERT INTO CONCILIA_PENDENCIA (ID, CONTA, GRUPO, NOME, DTLAN, CREDI, DEBIT) "
                                   "VALUES (0, '1234', 3, 'TARIFA', '02.04.2014', 5, 0)"));
    }
};

TEST_F(ConciliaTest, ConciliaGivesBalanceAndItemsOpenAtTheDate)
{
    const QList<QVariantList> rows = m_host->rows(QStringLiteral(
        "SELECT CONTA, GRUPO, NOME, DTLAN, CHEQN, CREDI, DEBIT, SALDO, CONTA_XML, CLASSPI "
        "FROM CONCILIA('31.03.2014') WHERE CONTA = '1234'"));
    // At 31.03.2014 there are two rows. The first is the balance line (group 0), dated at the
    // query date, with 1000 - 250 = 750; the April line and the non-cash line are left out. The
    // second is the open cheque. The deposit was cleared on 05.03 and the fee is dated after the
    // query date, so neither appears.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1].toInt(), 0);
    EXPECT_EQ(rows[0][3].toDate(), QDate(2014, 3, 31));
    // The two sides are added so the check does not fix which column holds the balance.
    EXPECT_DOUBLE_EQ(rows[0][5].toDouble() + rows[0][6].toDouble(), 750.0);
    EXPECT_DOUBLE_EQ(rows[0][7].toDouble(), 750.0);
    EXPECT_EQ(rows[0][8].toString(), QStringLiteral("12345"));
    EXPECT_EQ(rows[0][9].toString(), QStringLiteral("1"));
    EXPECT_EQ(rows[1][1].toInt(), 1);
    EXPECT_EQ(rows[1][2].toString(), QStringLiteral("CHEQUE EMITIDO"));
    EXPECT_EQ(rows[1][3].toDate(), QDate(2014, 3, 20));
    EXPECT_EQ(rows[1][4].toString(), QStringLiteral("000777"));
    EXPECT_DOUBLE_EQ(rows[1][5].toDouble() + rows[1][6].toDouble(), 120.0);

    // On 28 February the deposit was still open and the cheque not yet written.
    const QList<QVariantList> feb = m_host->rows(QStringLiteral(
        "SELECT GRUPO, DEBIT FROM CONCILIA('28.02.2014') WHERE CONTA = '1234' ORDER BY GRUPO"));
    // On 28.02 the balance is only January's 1000, because the -250 is dated 10.03. The cheque
    // from 20.03 is not yet included, and the deposit from 25.02 stays open until 05.03.
    ASSERT_EQ(feb.size(), 2);
    EXPECT_DOUBLE_EQ(feb[0][1].toDouble(), 1000.0);
    EXPECT_EQ(feb[1][0].toInt(), 2);
    EXPECT_DOUBLE_EQ(feb[1][1].toDouble(), 40.0);

    // An account without movements still has its balance line.
    EXPECT_DOUBLE_EQ(
        m_host->scalar(QStringLiteral("SELECT SALDO FROM CONCILIA('31.03.2014') WHERE CONTA = '9999'")).toDouble(),
        0.0);
}

TEST_F(ConciliaTest, ConciliaSagresKeysBalancesByAccountNumber)
{
    const QList<QVariantList> balances = m_host->rows(QStringLiteral(
        "SELECT CONTA_XML, CLASSPI, SALDO, COALESCE(CREDI, 0) + COALESCE(DEBIT, 0) "
        "FROM CONCILIA_SAGRES('30.04.2014') WHERE GRUPO = 0 ORDER BY CONTA_XML"));
    ASSERT_EQ(balances.size(), 2);
    EXPECT_EQ(balances[0][0].toString(), QStringLiteral("12345"));
    // For 30.04 the April +70 is now included: 1000 - 250 + 70 = 820.
    EXPECT_DOUBLE_EQ(balances[0][2].toDouble(), 820.0);
    EXPECT_DOUBLE_EQ(balances[0][3].toDouble(), 820.0);
    EXPECT_EQ(balances[1][0].toString(), QStringLiteral("99999"));
    EXPECT_EQ(balances[1][1].toString(), QStringLiteral("2"));

    const QList<QVariantList> items = m_host->rows(QStringLiteral(
        "SELECT GRUPO FROM CONCILIA_SAGRES('30.04.2014') WHERE GRUPO > 0 ORDER BY GRUPO"));
    // For 30.04 the cheque (group 1) and the fee from 02.04 (group 3) are open, and the deposit is
    // cleared.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0][0].toInt(), 1);
    EXPECT_EQ(items[1][0].toInt(), 3);
}
