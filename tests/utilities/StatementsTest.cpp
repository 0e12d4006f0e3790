/*
 * Pins the exact SQL text that the maintenance helpers build from typed input, so any change in
 * spacing, clause order or quoting fails a test. Every typed value ends up inside one quoted
 * literal with its apostrophes doubled: "1' OR '1'='1" becomes '%1'' OR ''1''=''1%'. The tests
 * also cover the check and update statements of each repair target, the twelve references of an
 * exercise year, and the column widths QuerySearch gives a result grid.
 */
#include <gtest/gtest.h>

#include "utilities/QuerySearch.h"
#include "utilities/ReferenceRepair.h"
#include "utilities/SendReferenceList.h"

// The statements of the maintenance windows, exactly as the database sees
// them: typed text always arrives inside one literal.

TEST(MaintenanceStatements, CurrentAccountFilter)
{
    const QString head = "SELECT C.BANCO, C.AGENCIA, C.CONTA, C.BALCO, C.RECUR, C.DT_INSERIR, C.EMPRESA, E.NOME FROM "
                         "DESCON C INNER JOIN TABEMPRESA E ON E.EMPRESA = C.EMPRESA ";
    // An empty filter still gives LIKE '%%'. Company 0 adds no EMPRESA condition, while company 2
    // adds "AND C.EMPRESA=2", followed by two spaces.
    EXPECT_EQ(CurrentAccounts::filterStatement("", 0), head + " WHERE C.CONTA LIKE '%%' order by C.CONTA");
    EXPECT_EQ(CurrentAccounts::filterStatement("123", 2),
              head + " WHERE C.CONTA LIKE '%123%' AND C.EMPRESA=2  order by C.CONTA");
    EXPECT_EQ(CurrentAccounts::filterStatement("1' OR '1'='1", 0),
              head + " WHERE C.CONTA LIKE '%1'' OR ''1''=''1%' order by C.CONTA");
    EXPECT_EQ(CurrentAccounts::baseStatement(),
              "SELECT C.BANCO, C.AGENCIA, C.CONTA, C.BALCO, C.RECUR, C.DT_INSERIR, C.EMPRESA, E.NOME\n"
              "FROM DESCON C\n"
              "INNER JOIN TABEMPRESA E ON E.EMPRESA = C.EMPRESA\n"
              "order by C.CONTA");
}

TEST(MaintenanceStatements, SupplierFilter)
{
    const QString head = "SELECT * FROM SAGRES_FORNECEDOR WHERE NOT REF IS NULL ";
    EXPECT_EQ(SentSuppliers::filterStatement("", ""), head + " ORDER BY REF, NOME");
    // Input made only of spaces counts as empty, and " 0123 " is trimmed to 0123 before quoting.
    EXPECT_EQ(SentSuppliers::filterStatement("  ", ""), head + " ORDER BY REF, NOME");
    EXPECT_EQ(SentSuppliers::filterStatement(" 0123 ", "JOSE D'AVILA"),
              head + " AND CPFCNPJ LIKE '%0123%' AND NOME LIKE '%JOSE D''AVILA%' ORDER BY REF, NOME");
}

TEST(MaintenanceStatements, QuerySearch)
{
    const QString base = "SELECT DISTINCT TABPROJATIV.PROJATIV, TABPROJATIV.NOME, DT_INSERIR FROM TABPROJATIV ";
    const QString prefix = " where UPPER(PROJATIV) LIKE ";
    // An empty search returns the base unchanged. Otherwise the text is uppercased, accented
    // letters included, so "d'água" becomes '%D''ÁGUA%'.
    EXPECT_EQ(QuerySearch::statement(base, prefix, ""), base);
    EXPECT_EQ(QuerySearch::statement(base, prefix, "ab"), base + prefix + "'%AB%'");
    EXPECT_EQ(QuerySearch::statement(base, prefix, "d'água"), base + prefix + "'%D''ÁGUA%'");
}

TEST(MaintenanceStatements, RepairStatementsOfEveryBox)
{
    struct Case {
        QString target, code, check, update;
    };
    // The update date is the first day of the reference month, so "03.2014" gives '01.03.2014'. A
    // ficha is compared unquoted in the check but quoted in the update. A ficha that is not a
    // number, once trimmed, gives an empty check and an empty update literal.
    const QList<Case> cases = {
        {"programa", "0001", "SELECT A.PROGRAMA, A.NOME FROM TABPROGRAMA A WHERE A.PROGRAMA = '0001'",
         "UPDATE TABPROGRAMA SET DT_INSERIR = '01.03.2014' WHERE PROGRAMA = '0001'"},
        {"acao", "2001", "SELECT * FROM TABPROJATIV WHERE PROJATIV = '2001'",
         "UPDATE TABPROJATIV SET DT_INSERIR = '01.03.2014' WHERE PROJATIV = '2001'"},
        {"unidade", "020100", "SELECT * FROM TABUNIDADE WHERE CODLO = '020100'",
         "UPDATE TABUNIDADE SET DT_INSERIR = '01.03.2014' WHERE CODLO = '020100'"},
        {"ficha", "12",
         "SELECT DISTINCT DESDIS.FICHA, DESDIS.CATEC, DESDIS.DT_INSERIR FROM DESDIS  WHERE DESDIS.FICHA = 12",
         "UPDATE DESDIS SET DT_INSERIR = '01.03.2014' WHERE FICHA = '12'"},
        // Typed apostrophes stay inside the literal.
        {"programa", "0'1", "SELECT A.PROGRAMA, A.NOME FROM TABPROGRAMA A WHERE A.PROGRAMA = '0''1'",
         "UPDATE TABPROGRAMA SET DT_INSERIR = '01.03.2014' WHERE PROGRAMA = '0''1'"},
        // A card number that is no number never reaches the statement.
        {"ficha", "12A", "", "UPDATE DESDIS SET DT_INSERIR = '01.03.2014' WHERE FICHA = ''"},
        {"ficha", "1 OR 1=1", "", "UPDATE DESDIS SET DT_INSERIR = '01.03.2014' WHERE FICHA = ''"},
        {"ficha", " 7 ",
         "SELECT DISTINCT DESDIS.FICHA, DESDIS.CATEC, DESDIS.DT_INSERIR FROM DESDIS  WHERE DESDIS.FICHA = 7",
         "UPDATE DESDIS SET DT_INSERIR = '01.03.2014' WHERE FICHA = '7'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.target + " " + c.code).toStdString());
        const RepairTarget *t = repairTarget(c.target);
        // repairTarget returns null for a name it does not know, and the loop stops there.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(repairCheckStatement(*t, c.code), c.check);
        EXPECT_EQ(repairUpdateStatement(*t, c.code, "03.2014"), c.update);
    }
}

TEST(MaintenanceStatements, ReferencesOfTheExercise)
{
    // Year "2014" gives twelve "MM.2014" references, from 01 to 12, in order.
    EXPECT_EQ(referenceList("2014"),
              (QStringList{"01.2014", "02.2014", "03.2014", "04.2014", "05.2014", "06.2014", "07.2014", "08.2014",
                           "09.2014", "10.2014", "11.2014", "12.2014"}));
}

TEST(MaintenanceStatements, QueryColumnsFillTheGrid)
{
    // Titles take their own width; the rest (500 - 60 - 3 - 11 = 426) goes by field size.
    EXPECT_EQ(QuerySearch::fitColumns({20, 20, 20}, {4, 120, 0}, 500, 520, 48), (QList<int>{20 + 13, 20 + 412, 20}));
    // No field has a size: every column gets (grid width - "AAAAAA") / columns.
    EXPECT_EQ(QuerySearch::fitColumns({20, 30}, {0, 0}, 500, 520, 48), (QList<int>{236, 236}));
    // A grid narrower than its titles keeps the titles.
    EXPECT_EQ(QuerySearch::fitColumns({200, 300}, {10, 10}, 300, 320, 48), (QList<int>{200, 300}));
    // Empty inputs give an empty list.
    EXPECT_TRUE(QuerySearch::fitColumns({}, {}, 300, 320, 48).isEmpty());
}
