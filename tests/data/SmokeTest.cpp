#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/DbSettings.h"

TEST(Smoke, EmbeddedConnection)
{
    TestDir dir;
    const QString db = TestDatabase::createWith(dir.file("s.fdb"),
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));\n"
        "INSERT INTO T VALUES (1, 'ação €');\n");
    ASSERT_FALSE(db.isEmpty());
    const DbSettings s = DbSettings::fromEnvironment();
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", "smoke");
        c.setDatabaseName(db);
        c.setUserName(s.user);
        c.setPassword(s.password);
        c.setConnectOptions("ISC_DPB_SQL_ROLE_NAME=RoleName");
        ASSERT_TRUE(c.open()) << c.lastError().text().toStdString();
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec("SELECT S FROM T"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8("ação €"));
    }
    QSqlDatabase::removeDatabase("smoke");
}
