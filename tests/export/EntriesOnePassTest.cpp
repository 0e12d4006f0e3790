#include <QSqlQuery>

#include <algorithm>

#include <gtest/gtest.h>

#include "EntriesFixture.h"
#include "TestSupport.h"
#include "data/Connections.h"
#include "data/DbSettings.h"
#include "data/Sql.h"
#include "export/entries/ItemGrouping.h"
#include "export/entries/TextOrder.h"

// The set plan reads the month's lines in one pass and orders, compares and
// sums on the client what the reference has the server sort and group: both
// must give the same file and log for the data that makes them differ most.

namespace {

using L = JournalLine;

const QList<QVariant> Texts = {
    QVariant(),
    QString(""),
    QString(" "),
    QString("A"),
    QString("A "),
    QString("A  "),
    QString("A\t"),
    QString(QStringLiteral("A") + QChar(0x1F)),
    QString("A!"),
    QString("AB"),
    QString("Ab"),
    QString("Z"),
    QString("a"),
    QString::fromUtf8("€ CONTA"),
    QString::fromUtf8("Š"),
    QString::fromUtf8("– TRAÇO"),
    QString::fromUtf8("“ASPAS”"),
    QString::fromUtf8("é"),
    QString::fromUtf8("É"),
    QString::fromUtf8("ÿ"),
    QString::fromUtf8("ÇÃO"),
    QString("\r\nQUEBRA"),
};

} // namespace

TEST(EntriesOnePass, TextOrderAndEqualityAreTheDatabases)
{
    TestDir dir;
    const QString path = TestDatabase::createWith(dir.file("order.fdb"), "CREATE TABLE T (ID INTEGER, S VARCHAR(40));\n");
    Connections::Scoped c("textorder", path, DbSettings::fromEnvironment());
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    {
        Sql::Query insert(c.db());
        ASSERT_TRUE(insert.prepare("INSERT INTO T (ID, S) VALUES (?, ?)"));
        for (int i = 0; i < Texts.size(); ++i) {
            insert.bind(0, i);
            insert.bind(1, Texts[i].isNull() ? QVariant(QMetaType::fromType<QString>()) : Texts[i]);
            ASSERT_TRUE(insert.exec()) << insert.lastError().toStdString();
        }
    }

    QList<int> server;
    Sql::Query q(c.db());
    ASSERT_TRUE(q.exec("SELECT ID FROM T ORDER BY S, ID"));
    while (q.next())
        server << q.value(0).toInt();
    QList<int> client;
    for (int i = 0; i < Texts.size(); ++i)
        client << i;
    std::stable_sort(client.begin(), client.end(),
                     [](int a, int b) { return compareHostText(Texts[a], Texts[b]) < 0; });
    EXPECT_EQ(client, server);

    // Every pair the server calls equal, and only those.
    QSet<QPair<int, int>> equal;
    ASSERT_TRUE(q.exec("SELECT A.ID, B.ID FROM T A JOIN T B ON A.S = B.S"));
    while (q.next())
        equal.insert({q.value(0).toInt(), q.value(1).toInt()});
    for (int a = 0; a < Texts.size(); ++a)
        for (int b = 0; b < Texts.size(); ++b) {
            if (Texts[a].isNull() || Texts[b].isNull())
                continue;
            EXPECT_EQ(compareHostText(Texts[a], Texts[b]) == 0, equal.contains({a, b}))
                << Texts[a].toString().toStdString() << " | " << Texts[b].toString().toStdString();
        }
}

TEST(EntriesOnePass, DecimalTexts)
{
    struct Case {
        QString text;
        bool ok;
        qint64 digits;
        int scale;
    };
    for (const Case &c : QList<Case>{{"9.50", true, 950, 2},
                                     {"-0.50", true, -50, 2},
                                     {"9999999999999999.99", true, 999999999999999999LL, 2},
                                     {"12", true, 12, 0},
                                     {"0.0049", true, 49, 4},
                                     {"", false, 0, 0},
                                     {"-", false, 0, 0},
                                     {"1.2.3", false, 0, 0},
                                     {"1e5", false, 0, 0},
                                     {QString::fromUtf8("١٢"), false, 0, 0},
                                     {"99999999999999999999", false, 0, 0}}) {
        SCOPED_TRACE(c.text.toStdString());
        qint64 digits = 0;
        int scale = 0;
        EXPECT_EQ(parseDecimal(c.text, &digits, &scale), c.ok);
        if (c.ok) {
            EXPECT_EQ(digits, c.digits);
            EXPECT_EQ(scale, c.scale);
        }
    }
}

TEST(EntriesOnePass, BothPlansAgreeOnTheHardCases)
{
    // Units of budget lines (classes 5 and 6 carry their own) that differ
    // only by end spaces, by null and empty, by a WIN1252 character.
    const auto budget = [](int seq, const QString &codlo) {
        L l(seq, "10.03.2014", "622110000", "1.00", "0");
        l.text("CDCATEC", "3.3.90.30.01").text("CDFUNCAO", "04").text("CDSUBFUNCAO", "122");
        if (codlo == "NULL")
            l.set("CODLO", "NULL");
        else
            l.text("CODLO", codlo);
        return QString(l);
    };
    QString journal =
        // Descriptions: the first in the database's order that is not blank,
        // where blank also means tabs and line breaks.
        L(1, "10.03.2014", "121110100", "10.00", "0").text("DISCRI", "\t\r\n")
        + L(1, "10.03.2014", "121110100", "0", "5.00").text("DISCRI", QString::fromUtf8("É O SEGUNDO HISTÓRICO DESTE LANÇAMENTO"))
        + L(1, "10.03.2014", "123110100", "0", "5.00").text("DISCRI", QString::fromUtf8("€ O PRIMEIRO HISTÓRICO DESTE LANÇAMENTO"))
        + L(1, "10.03.2014", "123110100", "0", "0").set("DISCRI", "NULL")
        // Headers that differ by unit only.
        + budget(2, "020300") + budget(2, "020300 ") + budget(2, "") + budget(2, "NULL") + budget(2, QString::fromUtf8("Š1"))
        + budget(2, QString::fromUtf8("É1")) + L(2, "10.03.2014", "121110100", "0", "6.00")
        // Nets: a side left null drops the line from the non-zero test; a
        // line outside the chart or of no known entity still counts there or
        // for the description, never for the headers and kinds.
        + L(3, "10.03.2014", "121110100", "NULL", "5.00") + L(3, "10.03.2014", "123110100", "5.00", "NULL")
        + L(4, "10.03.2014", "121110100", "5.00", "0") + L(4, "10.03.2014", "999999999", "0", "5.00").text("DISCRI", "FORA DO PLANO")
        + L(5, "10.03.2014", "121110100", "5.00", "0").set("UG", "NULL").text("DISCRI", "SEM ENTIDADE")
        + L(5, "10.03.2014", "123110100", "0", "5.00")
        + L(6, "10.03.2014", "121110100", "5.00", "0").set("UG", "7") + L(6, "10.03.2014", "123110100", "0", "2.00")
        // Cash accounts pooled per entity, on two dates: the second date's
        // net is not zero.
        + L(7, "10.03.2014", "111110100", "3.00", "0") + L(7, "10.03.2014", "11111010002", "0", "3.00")
        + L(7, "11.03.2014", "111110100", "0.01", "0")
        // Lines of an entry spread over two months and classes, and codes
        // of every sort in one entry.
        + L(8, "31.03.2014", "121110100", "5.00", "0").set("IE", "40") + L(8, "01.03.2014", "399900002", "1.00", "0")
        + L(8, "01.03.2014", "399900003", "1.00", "0") + L(8, "01.03.2014", "399900001", "1.00", "0")
        + L(8, "01.03.2014", "213110100", "0", "7.00").text("FORN_IDENT", "11144477735")
        + L(8, "01.04.2014", "821110100", "9.00", "0") + L(8, "01.03.2014", "622130400", "2.00", "0").text("NDOC", "5")
        + L(8, "01.03.2014", "111110200", "0", "1.00").set("ESTORNO", "'S'");
    EntriesFixture f(journal);
    for (int month : {3, 12}) {
        SCOPED_TRACE(month);
        const auto set = f.run(month, StatementPlan::Set);
        const auto perEntry = f.run(month, StatementPlan::PerEntry);
        ASSERT_NE(set.outcome, RunOutcome::Failed) << set.messages.join("\n").toStdString();
        EXPECT_EQ(set.outcome, perEntry.outcome);
        EXPECT_EQ(set.file.toStdString(), perEntry.file.toStdString());
        ASSERT_EQ(set.errors.size(), perEntry.errors.size());
        for (qsizetype i = 0; i < set.errors.size(); ++i)
            EXPECT_EQ(set.errors[i].erro, perEntry.errors[i].erro);
        EXPECT_EQ(set.statusOf("LancamentoContabilItem").registros, perEntry.statusOf("LancamentoContabilItem").registros);
        if (month == 3) {
            // Entry 2: a unit left null is the entity's; entry 3 has no net;
            // entries 7 and 8 span two dates, 8 two reversal flags.
            EXPECT_EQ(set.entries(), QStringList({"00000001", "00000002", "00000002", "00000002", "00000002", "00000002",
                                                  "00000004", "00000005", "00000006", "00000007", "00000007",
                                                  "00000008", "00000008"}));
            EXPECT_NE(set.entry("00000001").indexOf(QString::fromUtf8("<historicoRegiContabil>€ O PRIMEIRO")), -1)
                << set.entry("00000001").toStdString();
        }
    }
}

namespace {

struct PlanFiles {
    EntriesFixture::Result set, perEntry;
};

PlanFiles bothPlans(EntriesFixture &f, int month)
{
    return {f.run(month, StatementPlan::Set), f.run(month, StatementPlan::PerEntry)};
}

} // namespace

TEST(EntriesOnePass, AmountsAreExactOnADoublePrecisionHost)
{
    // Values a binary double cannot hold, sums that drift in binary, the
    // server's exponent text of a tiny remainder, and a large amount.
    const QString journal =
        L(1, "10.03.2014", "121110100", "1214.55", "0") + L(1, "10.03.2014", "123110100", "0", "1214.55")
        + L(2, "10.03.2014", "121110100", "0.1", "0") + L(2, "10.03.2014", "121110100", "0.2", "0")
        + L(2, "10.03.2014", "123110100", "0", "0.3") + L(2, "10.03.2014", "121110100", "1214.55", "0")
        + L(2, "10.03.2014", "123110100", "0", "1214.55")
        + L(3, "10.03.2014", "121110100", "0.1", "0.3") + L(3, "10.03.2014", "121110100", "0.2", "0")
        + L(4, "10.03.2014", "121110100", "123456789012.34", "0") + L(4, "10.03.2014", "123110100", "0", "123456789012.34")
        + L(5, "10.03.2014", "121110100", "1214.55", "0.1") + L(5, "10.03.2014", "123110100", "0.1", "1214.55")
        + L(6, "10.03.2014", "121110100", "-0.07", "0") + L(6, "10.03.2014", "123110100", "0", "-0.07")
        + L(7, "10.03.2014", "111110100", "3.3", "0") + L(7, "10.03.2014", "11111010002", "0", "3.3")
        + L(8, "10.03.2014", "121110100", "0.3", "0.30000000000000004") + L(8, "10.03.2014", "121110100", "7.01", "0")
        + L(8, "10.03.2014", "123110100", "0", "7.01");
    EntriesFixture numeric(journal);
    EntriesFixture binary(journal, QString(), doublePrecisionAmounts());
    {
        // The columns really are binary: the server's own text shows it.
        const QStringList texts = tableRows(*binary.dm, "SELECT CAST(CREDI - DEBIT AS VARCHAR(40)) FROM CONDIA_TCE "
                                                        "WHERE SEQ_SAGRES = 8 ORDER BY 1");
        ASSERT_EQ(texts.size(), 3);
        EXPECT_TRUE(texts.first().contains("e-")) << texts.join(" ").toStdString();
    }
    const auto expected = numeric.run(3, StatementPlan::PerEntry);
    ASSERT_NE(expected.outcome, RunOutcome::Failed) << expected.messages.join("\n").toStdString();
    EXPECT_EQ(expected.entries(),
              QStringList({"00000001", "00000002", "00000004", "00000005", "00000006", "00000008"}));
    EXPECT_NE(expected.items("00000001").indexOf("<valorLancado>0000000001214.55</valorLancado>"), -1);
    EXPECT_NE(expected.items("00000002").indexOf("<valorLancado>0000000001214.85</valorLancado>"), -1);
    EXPECT_NE(expected.items("00000008").indexOf("<valorLancado>0000000000007.01</valorLancado>"), -1);
    EXPECT_NE(expected.items("00000004").indexOf("<valorLancado>0123456789012.34</valorLancado>"), -1);
    EXPECT_NE(expected.items("00000005").indexOf("<valorLancado>0000000001214.45</valorLancado>"), -1);
    EXPECT_NE(expected.items("00000006").indexOf("<valorLancado>0000000000000.07</valorLancado>"), -1);
    const PlanFiles numericPlans = bothPlans(numeric, 3);
    EXPECT_EQ(numericPlans.set.file.toStdString(), expected.file.toStdString());
    const PlanFiles binaryPlans = bothPlans(binary, 3);
    for (const auto *r : {&binaryPlans.set, &binaryPlans.perEntry}) {
        ASSERT_NE(r->outcome, RunOutcome::Failed) << r->messages.join("\n").toStdString();
        EXPECT_EQ(r->outcome, expected.outcome);
        EXPECT_EQ(r->file.toStdString(), expected.file.toStdString());
        EXPECT_EQ(errorLines(r->errors), errorLines(expected.errors));
    }
}

TEST(EntriesOnePass, AnAmountWiderThanItsFieldIsWrittenWholeAndLogged)
{
    // 9999999999999999.99 has no binary double: it once came out as 10000000000000000.00.
    EntriesFixture f(L(1, "10.03.2014", "121110100", "9999999999999999.99", "0")
                     + L(1, "10.03.2014", "123110100", "0", "9999999999999999.99")
                     + L(2, "10.03.2014", "121110100", "99999999999.99", "0")
                     + L(2, "10.03.2014", "123110100", "0", "99999999999.99"));
    const PlanFiles plans = bothPlans(f, 3);
    for (const auto *r : {&plans.set, &plans.perEntry}) {
        ASSERT_NE(r->outcome, RunOutcome::Failed) << r->messages.join("\n").toStdString();
        EXPECT_EQ(r->items("00000001").count("<valorLancado>9999999999999999.99</valorLancado>"), 2)
            << r->items("00000001").toStdString();
        EXPECT_EQ(r->items("00000002").count("<valorLancado>0099999999999.99</valorLancado>"), 2);
        const QStringList errors = errorLines(r->errors);
        // Once per entry: the log keeps one row of a kind per entry.
        EXPECT_EQ(errors.filter("MAIOR QUE O CAMPO").size(), 1) << errors.join("\n").toStdString();
        EXPECT_EQ(errors.filter("(16 POSIÇÕES): 9999999999999999.99|").size(), 1) << errors.join("\n").toStdString();
    }
    EXPECT_EQ(plans.set.file.toStdString(), plans.perEntry.file.toStdString());
}

TEST(EntriesOnePass, AHostDescriptionWiderThanTheConnectionDescribes)
{
    // 20,000 characters, built on the server: the UTF8 connection takes no
    // literal that long.
    const QString fill = QString::fromUtf8(
        "EXECUTE BLOCK AS DECLARE S VARCHAR(32000) CHARACTER SET WIN1252 = 'HISTÓRICO “LONGO” – '; "
        "BEGIN WHILE (CHAR_LENGTH(S) < 20000) DO S = S || 'PAGAMENTO DE SERVIÇOS € '; "
        "UPDATE CONDIA_TCE SET DISCRI = :S WHERE SEQ_SAGRES = 1; END;\n");
    EntriesFixture f(L(1, "10.03.2014", "121110100", "10.00", "0") + L(1, "10.03.2014", "123110100", "0", "10.00")
                         + fill,
                     "ALTER TABLE CONDIA_TCE ALTER COLUMN DISCRI TYPE VARCHAR(32000);\n");
    ASSERT_EQ(tableRows(*f.dm, "SELECT MIN(CHAR_LENGTH(DISCRI)) FROM CONDIA_TCE"), QStringList({"20012"}));
    const PlanFiles plans = bothPlans(f, 3);
    for (const auto *r : {&plans.set, &plans.perEntry}) {
        ASSERT_NE(r->outcome, RunOutcome::Failed) << r->messages.join("\n").toStdString();
        EXPECT_NE(r->entry("00000001").indexOf(
                      QString::fromUtf8("<historicoRegiContabil>HISTORICO “LONGO” – PAGAMENTO DE SERVICOS € PAGAMENTO")),
                  -1)
            << r->entry("00000001").toStdString();
    }
    EXPECT_EQ(plans.set.file.toStdString(), plans.perEntry.file.toStdString());
}

// The items of every kind come from one read of the lines, grouped on the
// client: groups of numbers (9 before 10), padded and null texts, the unit
// of the other shape, sums that round half away from zero, and a line of an
// unregistered entity give the items the item statements give, in their order.
TEST(EntriesOnePass, ItemsAreGroupedAndOrderedAsTheItemStatementsDo)
{
    const auto budget = [](int seq, const QString &value, const QString &codlo) {
        L l(seq, "11.03.2014", "622110000", value, "0");
        l.text("CDCATEC", "3.3.90.30.01").text("CDFUNCAO", "04").text("CDSUBFUNCAO", "122");
        return codlo == "NULL" ? l.set("CODLO", "NULL") : l.text("CODLO", codlo);
    };
    const QString journal =
        // Availability (kind 1, grouped by fund and surplus attribute).
        L(1, "10.03.2014", "821110100", "1.00", "0").set("FONGRUPO", "10")
        + L(1, "10.03.2014", "821110100", "2.00", "0").set("FONGRUPO", "9")
        + L(1, "10.03.2014", "821110100", "0.50", "0").set("FONGRUPO", "NULL")
        + L(1, "10.03.2014", "821110100", "0.25", "0").set("FONGRUPO", "0")
        + L(1, "10.03.2014", "821110100", "4.00", "0").set("FONGRUPO", "10").text("ISF", "P")
        + L(1, "10.03.2014", "821110100", "1.00", "0").set("FONGRUPO", "10").text("ISF", "P ")
        + L(1, "10.03.2014", "821110100", "0", "3.00").set("FONGRUPO", "9").text("ISF", "")
        + L(1, "10.03.2014", "721110100", "0", "8.75")
        // Appropriation (kind 7, shape B): units padded, null and of another entity.
        + budget(2, "3.00", "0201") + budget(2, "3.00", "0201 ") + budget(2, "1.00", "NULL")
        + budget(2, "1.00", "0101") + budget(2, "5.00", "0101").set("UG", "77")
        + L(2, "11.03.2014", "121110100", "0", "13.00")
        // Sums of values the host keeps in three places.
        + L(3, "12.03.2014", "821110100", "0.005", "0") + L(3, "12.03.2014", "721110100", "0", "0.005")
        + L(4, "12.03.2014", "821110100", "0", "0.015").set("FONGRUPO", "2")
        + L(4, "12.03.2014", "721110100", "0.015", "0");
    EntriesFixture f(journal, QString(), amountsOfType("NUMERIC(18,3)"));
    const PlanFiles plans = bothPlans(f, 3);
    ASSERT_NE(plans.set.outcome, RunOutcome::Failed) << plans.set.messages.join("\n").toStdString();
    EXPECT_EQ(plans.set.file.toStdString(), plans.perEntry.file.toStdString());
    EXPECT_EQ(plans.set.statusOf("LancamentoContabilItem").registros,
              plans.perEntry.statusOf("LancamentoContabilItem").registros);
    // 9 before 10, the padded attribute with the plain one.
    const QString first = plans.set.items("00000001");
    EXPECT_LT(first.indexOf("<tipoFontRecurso>009</tipoFontRecurso>"), first.indexOf("<tipoFontRecurso>010</tipoFontRecurso>"))
        << first.toStdString();
    EXPECT_NE(first.indexOf("<valorLancado>0000000000005.00</valorLancado>"), -1) << first.toStdString();

    // Fragments this cannot name leave the items to the item statements.
    QString select[22], group[22];
    for (int i = 0; i < 22; ++i) {
        select[i] = "CONDIA_TCE.UG, CONDIA_TCE.BALCO, CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER) AS \"FONGRUPO\"";
        group[i] = "CONDIA_TCE.UG, CONDIA_TCE.BALCO, CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER)";
    }
    const auto grouping = ItemGrouping::of(select, group);
    ASSERT_TRUE(grouping);
    EXPECT_EQ(grouping->expressions(), QStringList({"CONDIA_TCE.UG", "CONDIA_TCE.BALCO",
                                                    "CAST(COALESCE(CONDIA_TCE.FONGRUPO,0) AS INTEGER)"}));
    select[5] = "CONDIA_TCE.UG || 'X'";
    EXPECT_FALSE(ItemGrouping::of(select, group));
    select[5] = "CONDIA_TCE.UG, (CONDIA_TCE.BALCO";
    EXPECT_FALSE(ItemGrouping::of(select, group));
}
