#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "TestSupport.h"
#include "data/Connections.h"
#include "data/RowSet.h"
#include "data/Sql.h"
#include "relations/RegisterSets.h"

// A row set's statements (open, apply, read-back, savepoints) go through the
// one SQL place: each is a round trip that the statement counter and the
// SAGRES_SQL_TRACE log must show.

namespace {

const char *const Ddl = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));\n"
                        "INSERT INTO T VALUES (1, 'ANA');\n"
                        "INSERT INTO T VALUES (2, 'BRUNO');\n"
                        "INSERT INTO T VALUES (3, 'CARLA');\n";

RowSet people(const QSqlDatabase &db)
{
    return RegisterSets::makeAuxSet(db, QStringLiteral("SELECT ID, NOME FROM T ORDER BY ID"), QStringLiteral("T"),
                                    {QStringLiteral("ID")});
}

} // namespace

TEST(RowSetStatements, EveryStatementOfOpenSaveAndSavepointsIsCounted)
{
    TestDir dir;
    const QString path = TestDatabase::createWith(dir.file("t.fdb"), Ddl);
    Connections::Scoped c("rowsetcount", path, DbSettings::fromEnvironment());
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    RowSet set = people(c.db());

    quint64 before = Sql::statementCount();
    ASSERT_TRUE(set.open()) << set.lastError().toStdString();
    EXPECT_EQ(Sql::statementCount() - before, 1u);

    // One UPDATE, one INSERT and one DELETE, each accepted write read back:
    // five round trips, no more.
    ASSERT_TRUE(set.locate("ID", 2));
    ASSERT_TRUE(set.edit());
    ASSERT_TRUE(set.setValue("NOME", "BRUNA"));
    ASSERT_TRUE(set.append());
    ASSERT_TRUE(set.setValue("ID", 4));
    ASSERT_TRUE(set.setValue("NOME", "DORA"));
    ASSERT_TRUE(set.post());
    ASSERT_TRUE(set.locate("ID", 3));
    ASSERT_TRUE(set.deleteRow());
    before = Sql::statementCount();
    const SaveResult saved = saveChanges(set);
    EXPECT_TRUE(saved.committed) << saved.error.toStdString();
    EXPECT_EQ(Sql::statementCount() - before, 5u);

    // A refused write is a round trip too; nothing is read back after it.
    ASSERT_TRUE(set.locate("ID", 1));
    ASSERT_TRUE(set.edit());
    ASSERT_TRUE(set.setValue("ID", 4)); // the key another row holds
    before = Sql::statementCount();
    EXPECT_EQ(saveChanges(set).rejected, 1);
    EXPECT_EQ(Sql::statementCount() - before, 1u);
    set.cancelUpdates();

    // Inside an open transaction a guard with a savepoint sets and releases it.
    ASSERT_TRUE(c.db().transaction());
    before = Sql::statementCount();
    {
        TransactionGuard guard(c.db(), QStringLiteral("SP_COUNT"));
        EXPECT_TRUE(guard.lastError().isEmpty()) << guard.lastError().toStdString();
        EXPECT_TRUE(guard.commit());
    }
    EXPECT_EQ(Sql::statementCount() - before, 2u);
    c.db().rollback();
}

// The trace switch is read once per process, so the traced save runs in a
// child process started with SAGRES_SQL_TRACE set; its stderr must name each
// statement of the save, bound values left as parameters.
TEST(RowSetStatements, ASaveIsTracedStatementByStatement)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv("SAGRES_SQL_TRACE", "1");
    EXPECT_EXIT(
        {
            TestDir dir;
            const QString path = TestDatabase::createWith(dir.file("t.fdb"), Ddl);
            Connections::Scoped c("rowsettrace", path, DbSettings::fromEnvironment());
            RowSet set = people(c.db());
            if (!c.isOpen() || !set.open() || !set.locate("ID", 2) || !set.edit()
                || !set.setValue("NOME", "O'HARA"))
                std::_Exit(3);
            std::fprintf(stderr, "-- save --\n");
            const SaveResult saved = saveChanges(set);
            std::fflush(stderr);
            std::_Exit(saved.committed ? 0 : 4);
        },
        ::testing::ExitedWithCode(0),
        "\\[sql rowsettrace[^]]*\\] SELECT ID, NOME FROM T ORDER BY ID\n"
        "(.*\n)?-- save --\n"
        "\\[sql rowsettrace[^]]*\\] UPDATE T SET NOME = \\? WHERE ID = \\?\n"
        "\\[sql rowsettrace[^]]*\\] SELECT \\* FROM \\(\n"
        "SELECT ID, NOME FROM T ORDER BY ID\n"
        "\\) RS_ROW WHERE RS_ROW.ID = :RS_KEY0\n");
    qunsetenv("SAGRES_SQL_TRACE");
}
