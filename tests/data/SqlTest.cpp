#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/Connections.h"
#include "data/Sql.h"

namespace {

// A database of its own made by a script, and a connection to it.
struct ScratchDatabase {
    ScratchDatabase(const QString &name, const QString &script)
        : path(TestDatabase::createWith(dir.file(name + ".fdb"), script)), c(name, path, DbSettings::fromEnvironment())
    {
    }
    TestDir dir;
    QString path;
    Connections::Scoped c;
};

} // namespace

// Values as the columns hold them, whatever the driver's client character set does to CHAR columns.
TEST(Sql, FixedTextColumnsComeBackAsStored)
{
    ScratchDatabase s("sqltest", "CREATE TABLE T (ID INTEGER, C1 CHAR(1), C4 CHAR(4), V10 VARCHAR(10), "
                                 "N4 CHAR(4) CHARACTER SET NONE, VN VARCHAR(8) CHARACTER SET NONE);\n"
                                 "INSERT INTO T VALUES (1, 'S', 'çã', 'ab  ', 'WXYZ', 'ABCDEFGH');\n"
                                 "INSERT INTO T VALUES (2, NULL, 'ABCD', '', 'Q', 'a b');\n");
    Connections::Scoped &c = s.c;
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    Sql::Query q(c.db());
    ASSERT_TRUE(q.exec("SELECT C1, C4, V10, N4, VN FROM T ORDER BY ID"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value("C1").toString(), "S");
    EXPECT_EQ(q.value("C4").toString(), QString::fromUtf8("çã  "));
    EXPECT_EQ(q.value("V10").toString(), "ab  ");
    EXPECT_EQ(q.value("N4").toString(), "WXYZ");
    EXPECT_EQ(q.value("VN").toString(), "ABCDEFGH");
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value("C1").isNull());
    EXPECT_EQ(q.value("C4").toString(), "ABCD");
    EXPECT_EQ(q.value("V10").toString(), "");
    EXPECT_EQ(q.value("VN").toString(), "a b");
    EXPECT_FALSE(q.next());
}

TEST(Sql, LiteralsDoubleApostrophesAndWriteDatesTheFirebirdWay)
{
    EXPECT_EQ(Sql::quote("D'Ávila"), "'D''Ávila'");
    EXPECT_EQ(Sql::dateLiteral(QDate(2014, 2, 3)), "'03.02.2014'");
}

namespace {

// 20,000 characters of a WIN1252 column: the characters the set places at
// 0x80-0x9F, accents and a control character.
const QString WideUnit = QString::fromUtf8("é€Š“”–Ÿ") + QChar(0x01) + "x ";

QString wideText()
{
    return WideUnit.repeated(2000);
}

// Sets S of row id to wideText(). Built on the server: the UTF8 connection
// takes no parameter or literal that long.
QString fillWide(int id)
{
    QString unit = WideUnit;
    return "EXECUTE BLOCK AS DECLARE S VARCHAR(32000) CHARACTER SET WIN1252 = ''; "
           "DECLARE P VARCHAR(10) CHARACTER SET WIN1252 = '" + unit + "'; "
           "BEGIN WHILE (CHAR_LENGTH(S) < 20000) DO S = S || P; UPDATE W SET S = :S WHERE ID = " + QString::number(id)
           + "; END";
}

} // namespace

// A text column wider than the UTF8 connection describes (8,191 characters of
// a single-byte set) is read whole, whatever the statement's shape.
TEST(Sql, TextsWiderThanTheConnectionDescribesAreReadWhole)
{
    TestDir dir;
    const QString db = TestDatabase::createWith(dir.file("w.fdb"),
                                                "CREATE TABLE W (ID INTEGER, S VARCHAR(32000), C CHAR(3), "
                                                "U VARCHAR(8000) CHARACTER SET UTF8);\n");
    Connections::Scoped c("sqlwide", db, DbSettings::fromEnvironment());
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    const QString wide = wideText();
    {
        Sql::Query insert(c.db());
        ASSERT_TRUE(insert.prepare("INSERT INTO W (ID, S, C, U) VALUES (?, ?, ?, ?)"));
        const QList<QList<QVariant>> rows = {{1, "", "ab", "u"},
                                             {2, "curto  ", "c", QString(8000, QChar(0x4E2D))},
                                             {3, QVariant(QMetaType::fromType<QString>()), QVariant(), QVariant()}};
        for (const auto &row : rows) {
            for (int i = 0; i < row.size(); ++i)
                insert.bind(i, row[i]);
            ASSERT_TRUE(insert.exec()) << insert.lastError().toStdString();
        }
        Sql::Query fill(c.db());
        ASSERT_TRUE(fill.exec(fillWide(1))) << fill.lastError().toStdString();
    }
    struct Case {
        const char *statement;
        QVariant parameter;
        QStringList s, c; // of each row in order
    };
    const QList<Case> cases = {
        {"SELECT ID, S, C FROM W ORDER BY ID DESC", {}, {"", "curto  ", wide}, {"", "c  ", "ab "}},
        {"SELECT S, C FROM W WHERE ID = ?", 1, {wide}, {"ab "}},
        {"SELECT W.S, X.C FROM W JOIN W X ON X.ID = W.ID WHERE W.ID < 3 ORDER BY W.ID -- fim", {},
         {wide, "curto  "}, {"ab ", "c  "}},
        {"WITH T AS (SELECT * FROM W) SELECT S, S, C FROM T WHERE ID = 1;", {}, {wide}, {"ab "}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.statement);
        Sql::Query q(c.db());
        if (k.parameter.isValid()) {
            ASSERT_TRUE(q.prepare(k.statement));
            q.bind(0, k.parameter);
            ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
        } else {
            ASSERT_TRUE(q.exec(k.statement)) << q.lastError().toStdString();
        }
        const int s = q.record().indexOf("S");
        const int cc = q.record().indexOf("C");
        ASSERT_GE(s, 0);
        ASSERT_GE(cc, 0);
        QStringList texts, chars;
        while (q.next()) {
            texts << q.value(s).toString();
            chars << q.value(cc).toString();
            EXPECT_EQ(q.value(q.record().count() - 2).toString(), texts.last()) << "a column beside it";
        }
        EXPECT_EQ(q.raw().lastError().text().toStdString(), "");
        ASSERT_EQ(texts.size(), k.s.size());
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(texts[i] == k.s[i]) << i << ": " << texts[i].size() << " characters";
        EXPECT_EQ(chars, k.c);
    }
    {
        // A UTF8 column of 8,000 characters of three bytes each, and a null.
        Sql::Query q(c.db());
        ASSERT_TRUE(q.exec("SELECT U, S FROM W WHERE ID > 1 ORDER BY ID"));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).toString() == QString(8000, QChar(0x4E2D)));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).isNull());
        EXPECT_TRUE(q.value(1).isNull());
        EXPECT_TRUE(q.typedValue(1).isNull());
        EXPECT_EQ(q.typedValue(1).metaType(), QMetaType::fromType<QString>());
    }
}

TEST(Sql, AWideTextThatCannotBeReadNamesItsTableAndColumn)
{
    TestDir dir;
    const QString db = TestDatabase::createWith(dir.file("w.fdb"), "CREATE TABLE W (ID INTEGER, S VARCHAR(32000));\n");
    Connections::Scoped c("sqlwidelock", db, DbSettings::fromEnvironment());
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    {
        Sql::Query insert(c.db());
        ASSERT_TRUE(insert.exec("INSERT INTO W (ID, S) VALUES (1, '')"));
        ASSERT_TRUE(insert.exec(fillWide(1))) << insert.lastError().toStdString();
    }
    // A locking read cannot be a derived table: it is read as it is.
    Sql::Query q(c.db());
    ASSERT_TRUE(q.exec("SELECT ID, S FROM W WHERE ID = 1 WITH LOCK")) << q.lastError().toStdString();
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(q.lastError().startsWith(QString::fromUtf8("Um texto do banco de dados não pôde ser lido inteiro (W.S): ")))
        << q.lastError().toStdString();
}

// With exact decimals, a NUMERIC or DECIMAL with a scale comes back as the
// text the server writes for it, whatever its width: the driver's double
// would read 9999999999999999.99 as 1e16 and 1234567.89 as 1234567.8900000001.
// Floating columns keep the double the host holds; whole numbers stay numbers.
TEST(Sql, ExactDecimalsComeAsTheServerWritesThem)
{
    ScratchDatabase s(
        "sqldecimals",
        "CREATE TABLE D (ID INTEGER, N182 NUMERIC(18,2), D182 DECIMAL(18,2), N183 NUMERIC(18,3), N92 NUMERIC(9,2), "
        "N42 NUMERIC(4,2), DP DOUBLE PRECISION, N180 NUMERIC(18,0));\n"
        "INSERT INTO D VALUES (1, 9999999999999999.99, -9999999999999999.99, 12345678901234.567, 1234567.89, -0.07, "
        "0.1, 123456789012345678);\n"
        "INSERT INTO D VALUES (2, 0, -0.5, 0.001, NULL, 99.99, -1234.5, 0);\n");
    Connections::Scoped &c = s.c;
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    Sql::Query q(c.db());
    q.setExactDecimals(true);
    ASSERT_TRUE(q.exec("SELECT N182, D182, N183, N92, N42, N182 + D182 AS SOMA, DP, N180, ID FROM D ORDER BY ID"))
        << q.lastError().toStdString();
    const QList<QList<QVariant>> expected = {
        {"9999999999999999.99", "-9999999999999999.99", "12345678901234.567", "1234567.89", "-0.07", "0.00", 0.1,
         123456789012345678LL, 1},
        {"0.00", "-0.50", "0.001", QVariant(), "99.99", "-0.50", -1234.5, 0LL, 2}};
    for (const QList<QVariant> &row : expected) {
        ASSERT_TRUE(q.next());
        for (int i = 0; i < row.size(); ++i) {
            const QVariant got = q.value(i);
            EXPECT_EQ(got.isNull(), row.at(i).isNull()) << q.record().fieldName(i).toStdString();
            if (row.at(i).isNull())
                continue;
            // Texts as texts, doubles as doubles, whole numbers as such.
            EXPECT_EQ(got.typeId() == QMetaType::QString, row.at(i).typeId() == QMetaType::QString)
                << q.record().fieldName(i).toStdString();
            EXPECT_EQ(got.toString(), row.at(i).toString()) << q.record().fieldName(i).toStdString();
        }
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(q.record().fieldName(5), "SOMA");

    // The same through a prepared statement and its parameter.
    Sql::Query p(c.db());
    p.setExactDecimals(true);
    ASSERT_TRUE(p.prepare("SELECT N182 FROM D WHERE ID = ?"));
    p.bind(0, 1);
    ASSERT_TRUE(p.exec()) << p.lastError().toStdString();
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(0), QVariant(QStringLiteral("9999999999999999.99")));

    // A locking read cannot be a derived table: it runs as written, with the
    // driver's doubles.
    Sql::Query lock(c.db());
    lock.setExactDecimals(true);
    ASSERT_TRUE(lock.exec("SELECT ID, N42 FROM D WHERE ID = 2 WITH LOCK")) << lock.lastError().toStdString();
    ASSERT_TRUE(lock.next());
    EXPECT_EQ(lock.value(0).toInt(), 2);
    EXPECT_EQ(lock.value(1).typeId(), QMetaType::Double);
}
