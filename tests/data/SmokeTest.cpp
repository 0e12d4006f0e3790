/*
 * Builds a one-table database from a script, opens it with environment settings, and checks that a
 * stored text with accents and the euro sign reads back unchanged.
 */
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/Connections.h"

TEST(Smoke, EmbeddedConnection)
{
    TestDir dir;
    const QString db = TestDatabase::createWith(dir.file("s.fdb"),
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));\n"
        "INSERT INTO T VALUES (1, 'ação €');\n");
    ASSERT_FALSE(db.isEmpty());
    Connections::Scoped c("smoke", db, DbSettings::fromEnvironment());
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    QSqlQuery q(c.db());
    ASSERT_TRUE(q.exec("SELECT S FROM T"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString::fromUtf8("ação €"));
}
