/*
 * Checks the spreadsheet CSV writer: a UTF-8 byte order mark, semicolons between fields, CRLF line
 * ends, and quotes only around a field holding a semicolon, a quote or a line break. It also
 * checks that decimalComma swaps the dot for a comma in amounts only.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/SpreadsheetCsv.h"

TEST(SpreadsheetCsv, QuotesOnlyWhatNeedsIt)
{
    struct Case {
        const char *name;
        QString field;
        QByteArray written;
    };
    const QList<Case> cases{
        {"plain", "abc", "abc"},
        {"accents as UTF-8", "correção", "corre\xC3\xA7\xC3\xA3o"},
        {"a comma needs nothing", "1,5", "1,5"},
        {"the separator", "a;b", "\"a;b\""},
        {"quotes doubled", "diz \"sim\"", "\"diz \"\"sim\"\"\""},
        {"a line feed", "a\nb", "\"a\nb\""},
        {"a carriage return", "a\rb", "\"a\rb\""},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The field goes first in a one-row table, so its written form sits between the header
        // line and ";z".
        EXPECT_EQ(spreadsheetCsv({"x", "y"}, {{c.field, "z"}}),
                  QByteArray("\xEF\xBB\xBFx;y\r\n") + c.written + QByteArray(";z\r\n"));
    }
    // With no rows, only the mark and the header line are written.
    EXPECT_EQ(spreadsheetCsv({"a"}, {}), QByteArray("\xEF\xBB\xBF" "a\r\n"));
}

TEST(SpreadsheetCsv, DecimalCommaInAmountsOnly)
{
    // Here only a dot followed by exactly two digits becomes a comma; 6221.1, a date and 1.234.56
    // stay as given.
    const QList<std::pair<QString, QString>> cases{
        {"1234.56", "1234,56"},     {"0000000001500.00", "0000000001500,00"}, {"-3.10", "-3,10"},
        {"15", "15"},               {"6221.1", "6221.1"},                     {"2014-01-10", "2014-01-10"},
        {"1.234.56", "1.234.56"},   {"", ""},                                 {"D 15,00 C 14,00", "D 15,00 C 14,00"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(decimalComma(in), out) << in.toStdString();
}
