/*
 * Exercises the export's value conversions. taxpayerOrZeros keeps a valid CPF or CNPJ as received
 * and otherwise yields fourteen zeros, and commitmentNumberText reshapes a commitment number by a
 * one-letter format. RevenueCodeMap turns a revenue code into the court's code from rows it loads
 * from a supplier function or from the host's RECDIS table. The map loads again while its rows are
 * empty and throws RunFailure when its statement fails.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/Connections.h"
#include "export/ElementWriter.h"
#include "court/FieldConversions.h"

namespace {

const QString Zeros = QStringLiteral("00000000000000");

using Rows = QList<QPair<QString, QString>>;

} // namespace

TEST(FieldConversions, ValidaCpfCnpj)
{
    struct Case {
        const char *value;
        const char *expected; // nullptr: the value itself
    };
    // The length picks the check: 14 characters are checked as a CNPJ and other lengths as a CPF,
    // so "529.982.247-25", being 14 long, fails.
    const Case cases[] = {
        {"52998224725", nullptr},        // valid CPF
        {"11144477735", nullptr},        // valid CPF
        {"52998224725 ", nullptr},       // valid CPF, 12 characters, kept as received
        {"529982247-25", nullptr},       // CPF with separators, not 14 characters long
        {"11222333000181", nullptr},     // valid CNPJ
        {"00000000000191", nullptr},     // valid CNPJ with leading zeros
        {"11111111111", "0"},            // all digits equal
        {"11111111111111", "0"},
        {"52998224724", "0"},            // second check digit wrong
        {"52998224715", "0"},            // first check digit wrong
        {"11222333000182", "0"},
        {"11222333000171", "0"},
        {"529.982.247-25", "0"},         // 14 characters: taken as a CNPJ
        {"11.222.333/0001-81", "0"},     // 18 characters: taken as a CPF
        {"5299822472X", "0"},            // character not allowed
        {"529982247250", "0"},           // 12 digits
        {"", "0"},
        {"   ", "0"},
        {"              ", "0"},
    };
    for (const auto &c : cases) {
        const QString value = QString::fromLatin1(c.value);
        EXPECT_EQ(taxpayerOrZeros(value), c.expected ? Zeros : value) << c.value;
    }
}

TEST(FieldConversions, TaxpayerValidatorsAcceptTheirSeparators)
{
    // The validators skip '.', '-', '_' and space in a CPF and '/' in a CNPJ; a comma or backslash
    // makes the value invalid.
    EXPECT_TRUE(isValidCpf("529.982.247-25"));
    EXPECT_TRUE(isValidCpf("529_982_247 25"));
    EXPECT_FALSE(isValidCpf("529,982,247-25"));
    EXPECT_TRUE(isValidCnpj("11.222.333/0001-81"));
    EXPECT_FALSE(isValidCnpj("11.222.333\\0001-81"));
    EXPECT_FALSE(isValidCnpj("52998224725"));
    EXPECT_FALSE(isValidCpf("11222333000181"));
}

TEST(FieldConversions, FormataEmpenho)
{
    struct Case {
        const char *n;
        const char *format;
        const char *expected;
    };
    // Only upper-case "D" and "M" reshape: "d", "P" and "" return the number as given. Under "M" a
    // six-digit number gets a leading zero while five and seven digits stay.
    const Case cases[] = {
        {"123/456", "D", "0123456"}, {"1234/567", "D", "1234567"}, {"12345678", "D", "1234678"},
        {"1234/5", "D", "12345"},    {"12", "D", "12"},            {"", "D", ""},
        {"123456", "M", "0123456"},  {"12345", "M", "12345"},      {"1234567", "M", "1234567"},
        {"123/456", "P", "123/456"}, {"123456", "", "123456"},     {"123/456", "d", "123/456"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(commitmentNumberText(c.n, c.format), c.expected) << c.n << " " << c.format;
}

TEST(FieldConversions, DevolveReceitaLooksUpTheDigitsOfTheFilledCode)
{
    int loads = 0;
    QStringList looked;
    // The counter shows the supplier runs once for all seven lookups.
    RevenueCodeMap map([&]() {
        ++loads;
        return Rows{{"1112000000", "TCE-A"}, {"11120100", "TCE-B"}, {"000000000", "TCE-ZERO"},
                    {"17210102", "TCE-C"},   {"0999", "TCE-D"}};
    });
    struct Case {
        const char *code;
        const char *expected;
    };
    // Zero filling counts characters before the dots drop, so "1112.01.00" looks up 11120100 while
    // "17210102" becomes 1721010200 and misses.
    const Case cases[] = {
        {"1112.01.00", "TCE-B"},   // 10 characters: nothing appended
        {"11120", "TCE-A"},        // filled to 1112000000
        {"", "TCE-ZERO"},          // nine zeros
        {"1721.01.02", "TCE-C"},
        {"17210102", ""},          // filled to 1721010200
        {"0999", ""},              // filled to 0999000000
        {"9999999999", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(map.courtRevenueCode(c.code), c.expected) << c.code;
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(map.rowCount(), 5);
}

// A load with no rows is not kept, so each call on an empty map runs the supplier again. Once rows
// arrive, the first "11120100" wins, and lookups stay on those rows after the supplier's list is
// cleared.
TEST(FieldConversions, DevolveReceitaFirstRowInCodeOrderWinsAndAnEmptyMapIsReopened)
{
    int loads = 0;
    Rows rows;
    RevenueCodeMap map([&]() {
        ++loads;
        return rows;
    });
    EXPECT_EQ(map.courtRevenueCode("1112.01.00"), "");
    EXPECT_EQ(map.courtRevenueCode("1112.01.00"), "");
    EXPECT_EQ(loads, 2);

    rows = {{"2", "X"}, {"11120100", "FIRST"}, {"11120100", "SECOND"}, {"1", "Y"}};
    EXPECT_EQ(map.courtRevenueCode("1112.01.00"), "FIRST");
    EXPECT_EQ(loads, 3);
    rows.clear();
    EXPECT_EQ(map.courtRevenueCode("11120100"), "");
    EXPECT_EQ(map.courtRevenueCode("1112.01.00"), "FIRST");
    EXPECT_EQ(loads, 3);
}

TEST(FieldConversions, DevolveReceitaReadsTheHostTable)
{
    TestDir dir;
    const QString db = TestDatabase::createWith(
        dir.file("rec.fdb"),
        "CREATE TABLE RECDIS (FICHA INTEGER NOT NULL PRIMARY KEY, EMPRESA INTEGER, CODRE VARCHAR(25), "
        "COD_TCE VARCHAR(21), EXP_TCE CHAR(1));\n"
        "INSERT INTO RECDIS VALUES (1, 1, '1112.01.00', '11120100', 'S');\n"
        "INSERT INTO RECDIS VALUES (2, 2, '1112.01.00', '11120100', 'S');\n"
        "INSERT INTO RECDIS VALUES (3, 1, '11120100', '99999999', 'N');\n"
        "INSERT INTO RECDIS VALUES (4, 1, '1112.00.00.00', '11120000', 'S');\n"
        "INSERT INTO RECDIS VALUES (5, 1, '1721.01.02', NULL, 'N');\n");
    Connections::Scoped c("revenuemap", db, DbSettings::fromEnvironment());
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();

    RevenueCodeMap map(c.db());
    EXPECT_EQ(map.courtRevenueCode("1112.01.00"), "11120100") << map.lastError().toStdString();
    EXPECT_TRUE(map.lastError().isEmpty());
    EXPECT_EQ(map.rowCount(), 4);
    // "11120" fills to 1112000000, the digits of row 4's "1112.00.00.00", hence 11120000.
    EXPECT_EQ(map.courtRevenueCode("11120"), "11120000");
    // Row 5 has a NULL COD_TCE, and its lookup gives an empty code.
    EXPECT_EQ(map.courtRevenueCode("1721.01.02"), "");
    EXPECT_EQ(map.courtRevenueCode("4112.01.00"), "");
}

// A database error behind the map ends the run like any other, instead of
// every revenue code going out empty.
TEST(FieldConversions, RevenueMapStatementFailureEndsTheRun)
{
    TestDir dir;
    const QString db = TestDatabase::createWith(dir.file("norec.fdb"), "CREATE TABLE OTHER (ID INTEGER);\n");
    Connections::Scoped c("revenuemap", db, DbSettings::fromEnvironment());
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();

    RevenueCodeMap map(c.db());
    // Two attempts show a failure is not stored as an empty load: each call runs the statement
    // again, throws RunFailure naming RECDIS, keeps rowCount at 0 and sets lastError.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        try {
            map.courtRevenueCode("1112.01.00");
            ADD_FAILURE() << "a failed statement must end the run";
        } catch (const RunFailure &f) {
            EXPECT_TRUE(f.message.contains("RECDIS")) << f.message.toStdString();
        }
        EXPECT_EQ(map.rowCount(), 0);
        EXPECT_FALSE(map.lastError().isEmpty());
    }
}
