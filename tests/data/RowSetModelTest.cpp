
/*
 * Checks RowSetModel as a table view over an open RowSet. Row and column counts follow the set's
 * rows and fields, and headers fall back to field names unless one is set. A display-only field is
 * neither editable nor writable, and setData, cursor moves and sort drive the set's edit-and-post
 * cycle.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/Connections.h"
#include "data/RowSetModel.h"
#include "relations/RegisterSets.h"

TEST(RowSetModel, ShowsEditsAndSortsTheSet)
{
    TestDir dir;
    const QString path = TestDatabase::createWith(dir.file(QStringLiteral("m.fdb")),
        QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), EXTRA VARCHAR(20));\n"
                       "INSERT INTO T VALUES (1, 'B', 'x');\nINSERT INTO T VALUES (2, 'A', 'y');\n"));
    ASSERT_FALSE(path.isEmpty());
    Connections::Scoped connection(QStringLiteral("model"), path, DbSettings::fromEnvironment());
    ASSERT_TRUE(connection.isOpen()) << connection.error().toStdString();
    {
        QSqlDatabase db = connection.db();

        RowSet set = RegisterSets::makeAuxSet(db, QStringLiteral("SELECT ID, NOME, EXTRA FROM T ORDER BY ID"),
                                              QStringLiteral("T"), {QStringLiteral("ID")});
        // EXTRA is read from the table but marked display-only; the flags and setData checks on
        // column 2 rely on that.
        set.setDisplayOnlyFields({QStringLiteral("EXTRA")});
        ASSERT_TRUE(set.open());
        RowSetModel model(&set);
        model.setHeader(QStringLiteral("NOME"), QStringLiteral("Nome"));
        EXPECT_EQ(model.rowCount(), 2);
        EXPECT_EQ(model.columnCount(), 3);
        EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
        EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
        EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
        EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("z")));

        ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("C")));
        EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("C"));
        EXPECT_EQ(set.state(), RowSet::State::Edit);
        // Row 0 is still in Edit, so writing to row 1 moves the cursor and posts row 0 first.
        ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("D")));
        EXPECT_EQ(set.changeCount(), 1); // the first row was posted when the cursor moved

        // After the edits, NOME holds C for ID 1 and D for ID 2, so descending order puts ID 2
        // first. The sort also posts row 1's edit, which makes two pending changes.
        model.sort(1, Qt::DescendingOrder);
        EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 2);
        EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("D"));
        EXPECT_EQ(set.changeCount(), 2);
    }
}
