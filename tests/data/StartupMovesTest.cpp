/*
 * Tests the statements run at startup against a host database for 2014. The fixture seeds the
 * host's CADCLI and creates a HostDatabase whose dialogs are scripted. Each test writes rows
 * straight into the host file, calls runStartupStatements, then reads them back through the
 * HostDatabase connection. The tests cover moving BALCO_TCE into COD_TCE in DESDIS and RECDIS,
 * nulling empty ordainer units, and reporting a failing statement.
 */
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/Sql.h"
#include "data/StartupMoves.h"
#include "data/HostDatabase.h"

namespace {

// One card row; a null pointer in either code writes SQL NULL, while "" writes an empty string.
struct Card {
    int ficha;
    const char *codTce; // nullptr: NULL
    const char *balcoTce;
};

QString literal(const char *v)
{
    return v ? Sql::quote(QString::fromUtf8(v)) : QStringLiteral("NULL");
}

// FICHA -> "COD_TCE|BALCO_TCE", NULL shown as "<null>"
QMap<int, QString> cards(HostDatabase &dm, const QString &table)
{
    QMap<int, QString> result;
    Sql::Query q(dm.connection());
    // EXPECT rather than ASSERT because gtest allows ASSERT only in functions returning void.
    EXPECT_TRUE(q.exec("SELECT FICHA, COD_TCE, BALCO_TCE FROM " + table + " ORDER BY FICHA"))
        << q.lastError().toStdString();
    while (q.next()) {
        const auto text = [](const QVariant &v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); };
        result.insert(q.value(0).toInt(), text(q.value(1)) + "|" + text(q.value(2)));
    }
    return result;
}

class StartupMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The HostDatabase is built after the host and its CADCLI row, since it takes host->env; a
        // failed create reports the texts the scripted dialogs collected.
        host = std::make_unique<TestHost>(dir, "2014", false);
        TestDatabase::exec(host->hostDb, "INSERT INTO CADCLI (MEXER, CLNT1) VALUES ('2014', 'PREFEITURA');");
        dm = std::make_unique<HostDatabase>(host->env, dialogs);
        ASSERT_TRUE(dm->create()) << dialogs.texts().join("\n").toStdString();
    }

    void insertCards(const QString &table, const QList<Card> &rows)
    {
        QString script;
        for (const Card &c : rows)
            script += "INSERT INTO " + table + " (FICHA, COD_TCE, BALCO_TCE) VALUES (" + QString::number(c.ficha) +
                      ", " + literal(c.codTce) + ", " + literal(c.balcoTce) + ");\n";
        // Writes through the host file directly, not through dm's connection.
        TestDatabase::exec(host->hostDb, script);
    }

    // Declared first so it is destroyed last, after host and dm, which use files in it.
    TestDir dir;
    std::unique_ptr<TestHost> host;
    ScriptedDialogs dialogs;
    std::unique_ptr<HostDatabase> dm;
};

} // namespace

TEST_F(StartupMoves, MovesBalcoTceOnceWhileNoCourtCodeIsFilled)
{
    for (const QString table : {"DESDIS", "RECDIS"}) {
        SCOPED_TRACE(table.toStdString());
        // NULL and '' COD_TCE both count as unfilled; card 3 has nothing to move and stays all
        // null.
        insertCards(table, {{1, nullptr, "3.3.90.30"}, {2, "", "3.3.90.39"}, {3, nullptr, nullptr}});
    }
    ASSERT_TRUE(runStartupStatements(*dm));
    const QMap<int, QString> moved{{1, "3.3.90.30|<null>"}, {2, "3.3.90.39|<null>"}, {3, "<null>|<null>"}};
    EXPECT_EQ(cards(*dm, "DESDIS"), moved);
    EXPECT_EQ(cards(*dm, "RECDIS"), moved);

    // Codes kept in BALCO_TCE later stay there: COD_TCE is filled now.
    TestDatabase::exec(host->hostDb, "UPDATE DESDIS SET BALCO_TCE = 'NOVO' WHERE FICHA = 3;\n"
                                     "UPDATE RECDIS SET BALCO_TCE = 'NOVO' WHERE FICHA = 3;");
    // Now that cards 1 and 2 hold COD_TCE, card 3's new BALCO_TCE is left in place.
    ASSERT_TRUE(runStartupStatements(*dm));
    QMap<int, QString> again = moved;
    again[3] = "<null>|NOVO";
    EXPECT_EQ(cards(*dm, "DESDIS"), again);
    EXPECT_EQ(cards(*dm, "RECDIS"), again);
    // A run that succeeds shows no dialog.
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_F(StartupMoves, OneFilledCourtCodeLeavesTheTableAlone)
{
    // Only DESDIS has a court code: its cards stay, RECDIS's move.
    insertCards("DESDIS", {{1, nullptr, "3.3.90.30"}, {2, "3.3.90.36", "3.3.90.39"}});
    // RECDIS holds only NULL and '' codes, so both of its cards move.
    insertCards("RECDIS", {{1, nullptr, "1.1.1.2"}, {2, "", "1.7.2.1"}});
    ASSERT_TRUE(runStartupStatements(*dm));
    EXPECT_EQ(cards(*dm, "DESDIS"), (QMap<int, QString>{{1, "<null>|3.3.90.30"}, {2, "3.3.90.36|3.3.90.39"}}));
    EXPECT_EQ(cards(*dm, "RECDIS"), (QMap<int, QString>{{1, "1.1.1.2|<null>"}, {2, "1.7.2.1|<null>"}}));
}

TEST_F(StartupMoves, EmptyOrdainerUnitsBecomeNull)
{
    TestDatabase::exec(host->hostDb, "INSERT INTO TCEPI_ORDENADOR (CODIGO, UNIDADE) VALUES (1, '');\n"
                                     "INSERT INTO TCEPI_ORDENADOR (CODIGO, UNIDADE) VALUES (2, '02.01');\n"
                                     "INSERT INTO TCEPI_ORDENADOR (CODIGO, UNIDADE) VALUES (3, ' ');");
    ASSERT_TRUE(runStartupStatements(*dm));
    Sql::Query q(dm->connection());
    ASSERT_TRUE(q.exec("SELECT CODIGO, UNIDADE FROM TCEPI_ORDENADOR ORDER BY CODIGO"));
    QStringList units;
    while (q.next())
        units << (q.value(1).isNull() ? QStringLiteral("<null>") : "[" + q.value(1).toString() + "]");
    // Firebird compares ' ' equal to '' (trailing blanks do not count).
    EXPECT_EQ(units, (QStringList{"<null>", "[02.01]", "<null>"}));
}

TEST_F(StartupMoves, AFailingStatementIsReportedAsADatabaseError)
{
    // Without this column a RECDIS statement fails.
    TestDatabase::exec(host->hostDb, "ALTER TABLE RECDIS DROP BALCO_TCE;");
    insertCards("DESDIS", {{1, nullptr, "3.3.90.30"}});
    EXPECT_FALSE(runStartupStatements(*dm));
    // The failure reaches the user through a dialog.
    ASSERT_FALSE(dialogs.calls.isEmpty());
    // The DESDIS move is expected to remain even though the run fails.
    EXPECT_EQ(cards(*dm, "DESDIS"), (QMap<int, QString>{{1, "3.3.90.30|<null>"}}));
}
