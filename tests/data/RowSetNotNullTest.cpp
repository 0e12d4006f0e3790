#include <QSqlQuery>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/Connections.h"
#include "data/RowSet.h"

// Qt's Firebird driver would send a null for a NOT NULL column as an empty
// text or a zero, and the database would take it. The set refuses the row
// instead, and the refused row stays pending with what the user typed.
TEST(RowSetNotNull, ANullInANotNullColumnIsRefusedNotStoredAsEmpty)
{
    TestDir dir;
    const QString path = TestDatabase::createWith(
        dir.file("notnull.fdb"),
        "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, REF VARCHAR(10) NOT NULL, QTD INTEGER NOT NULL, "
        "OBS VARCHAR(10));\n"
        "INSERT INTO T VALUES (1, '01.2014', 5, 'A');\n");
    Connections::Scoped conn("notnull", path, DbSettings::fromEnvironment());
    ASSERT_TRUE(conn.isOpen()) << conn.error().toStdString();

    RowSet set(conn.db());
    set.setStatement("SELECT * FROM T");
    set.setUpdateTable("T");
    set.setKeyFields({"K"});
    QStringList refused;
    set.setApplyErrorHandler([&refused](const QString &m) { refused << m; });
    ASSERT_TRUE(set.open());

    for (const QString &field : {QStringLiteral("REF"), QStringLiteral("QTD")}) {
        SCOPED_TRACE(field.toStdString());
        refused.clear();
        ASSERT_TRUE(set.edit());
        ASSERT_TRUE(set.setValue(field, ""));
        ASSERT_TRUE(set.setValue("OBS", "B"));
        ASSERT_TRUE(set.post());
        EXPECT_EQ(saveChanges(set).rejected, 1);
        EXPECT_EQ(refused, QStringList{"Field '" + field + "' must have a value"});
        EXPECT_EQ(set.changeCount(), 1);
        EXPECT_TRUE(set.value(field).isNull());
        QSqlQuery q(conn.db());
        ASSERT_TRUE(q.exec("SELECT REF, QTD, OBS FROM T") && q.next());
        EXPECT_EQ(q.value(0).toString(), "01.2014");
        EXPECT_EQ(q.value(1).toInt(), 5);
        EXPECT_EQ(q.value(2).toString(), "A");
        set.cancelUpdates();
    }
    // A nullable column may still be emptied.
    ASSERT_TRUE(set.setValue("OBS", ""));
    EXPECT_TRUE(saveChanges(set).ok());
    QSqlQuery q(conn.db());
    ASSERT_TRUE(q.exec("SELECT OBS FROM T") && q.next());
    EXPECT_TRUE(q.value(0).isNull());
}
