/*
 * Tests two list routines: searchCondition, both by the SQL text it builds and by the rows that
 * text finds in a real table, and sortByColumn, by the order and position of a RowSetModel after
 * repeated title clicks.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/Connections.h"
#include "data/ListRoutines.h"
#include "data/RowSetModel.h"
#include "data/Sql.h"

TEST(searchCondition, BuildsTheConditionOfEachPiece)
{
    // The text is split on ';'. The first piece matches at the start and later pieces anywhere,
    // with spaces kept and letters upper-cased, accented ones included. Each apostrophe is doubled
    // so the text cannot close the literal. An empty text still gives one condition that matches
    // every row.
    const QList<std::pair<QString, QString>> cases = {
        {"JOSE;SILVA", " (Upper(NOME) like 'JOSE%') AND  (Upper(NOME) like '%SILVA%')"},
        {"jose", " (Upper(NOME) like 'JOSE%')"},
        {";SILVA", " (Upper(NOME) like '%') AND  (Upper(NOME) like '%SILVA%')"},
        {"JOSE ; SILVA ", " (Upper(NOME) like 'JOSE%') AND  (Upper(NOME) like '% SILVA %')"},
        {"A;;B", " (Upper(NOME) like 'A%') AND  (Upper(NOME) like '%%') AND  (Upper(NOME) like '%B%')"},
        {"", " (Upper(NOME) like '%')"},
        {"joão", " (Upper(NOME) like 'JOÃO%')"},
        {"D'AVILA;O'NEIL", " (Upper(NOME) like 'D''AVILA%') AND  (Upper(NOME) like '%O''NEIL%')"},
        {"X') OR (1=1", " (Upper(NOME) like 'X'') OR (1=1%')"},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(searchCondition("NOME", text), expected);
    }
}

TEST(searchCondition, AnApostropheIsSearchedForOnTheDatabase)
{
    TestDir dir;
    const QString db =
        TestDatabase::createWith(dir.file("t.fdb"), "CREATE TABLE PESSOA (ID INTEGER, NOME VARCHAR(40));");
    TestDatabase::exec(db, "INSERT INTO PESSOA VALUES (1, 'JOANA D''AVILA');\n"
                           "INSERT INTO PESSOA VALUES (2, 'JOANA DAVILA');\n"
                           "INSERT INTO PESSOA VALUES (3, 'PEDRO SILVA');");
    Connections::Scoped c("pesquisa", db, DbSettings::fromEnvironment());
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    const auto ids = [&](const QString &text) {
        Sql::Query q(c.db());
        EXPECT_TRUE(q.exec("SELECT ID FROM PESSOA WHERE ID > 0 AND " + searchCondition("NOME", text) + " ORDER BY ID"))
            << q.lastError().toStdString();
        QList<int> r;
        while (q.next())
            r << q.value(0).toInt();
        return r;
    };
    // Lower-case input matches because both sides are upper-cased; only row 1 has the apostrophe.
    EXPECT_EQ(ids("joana;d'avila"), QList<int>{1});
    EXPECT_EQ(ids(";SILVA"), QList<int>{3});
    // The text shaped like an injection is matched as a literal name and finds nothing.
    EXPECT_EQ(ids("X') OR (1=1"), QList<int>{});
}

TEST(sortByColumn, TitleClicksSortAscendingThenReverse)
{
    TestDir dir;
    const QString db = TestDatabase::createWith(
        dir.file("t.fdb"), "CREATE TABLE AGENTE (CODIGO INTEGER, NOME VARCHAR(40), CPF VARCHAR(14));");
    TestDatabase::exec(db, "INSERT INTO AGENTE VALUES (1, 'BRUNO', '333');\n"
                           "INSERT INTO AGENTE VALUES (2, 'ANA', '222');\n"
                           "INSERT INTO AGENTE VALUES (3, 'CARLA', '111');");
    Connections::Scoped c("ordena", db, DbSettings::fromEnvironment());
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    RowSet set(c.db());
    set.setStatement("SELECT CODIGO, NOME, CPF FROM AGENTE");
    RowSetModel model(&set);

    // On a closed set nothing happens, so the index stays empty.
    sortByColumn(&model, 1); // closed: nothing happens
    EXPECT_TRUE(set.index().isEmpty());
    ASSERT_TRUE(set.open());
    const auto column = [&](const QString &field) {
        QStringList v;
        for (int r = 0; r < model.rowCount(); ++r)
            v << model.data(model.index(r, set.fieldIndex(field))).toString().trimmed();
        return v;
    };
    const int nome = set.fieldIndex("NOME"), cpf = set.fieldIndex("CPF");
    struct Step {
        int column;
        QStringList nomes;
    };
    const QList<Step> steps = {
        {nome, {"ANA", "BRUNO", "CARLA"}},
        {nome, {"CARLA", "BRUNO", "ANA"}},
        {nome, {"ANA", "BRUNO", "CARLA"}},
        {cpf, {"CARLA", "ANA", "BRUNO"}},
    };
    // Each step first moves to the last row, so a position of 0 afterwards shows that sorting
    // returns to the first row. A repeated click on the same column reverses the order, and a new
    // column starts ascending.
    for (int i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        set.last();
        sortByColumn(&model, steps[i].column);
        EXPECT_EQ(column("NOME"), steps[i].nomes);
        EXPECT_EQ(set.position(), 0);
    }

    // Ordered by a plain field list equal to the column: the first click reverses it.
    set.setIndex({{"CPF", false, false}});
    sortByColumn(&model, cpf);
    EXPECT_EQ(column("CPF"), (QStringList{"333", "222", "111"}));
}
