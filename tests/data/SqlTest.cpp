#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/Connections.h"
#include "data/Sql.h"

// Values as the columns hold them, whatever the driver's client character set does to CHAR columns.
TEST(Sql, FixedTextColumnsComeBackAsStored)
{
    TestDir dir;
    const QString db = TestDatabase::createWith(
        dir.file("t.fdb"),
        "CREATE TABLE T (ID INTEGER, C1 CHAR(1), C4 CHAR(4), V10 VARCHAR(10), "
        "N4 CHAR(4) CHARACTER SET NONE, VN VARCHAR(8) CHARACTER SET NONE);\n"
        "INSERT INTO T VALUES (1, 'S', 'çã', 'ab  ', 'WXYZ', 'ABCDEFGH');\n"
        "INSERT INTO T VALUES (2, NULL, 'ABCD', '', 'Q', 'a b');\n");
    Connections::Scoped c("sqltest", db, DbSettings::fromEnvironment());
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
