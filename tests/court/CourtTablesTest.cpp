/*
 * Checks CourtTables against packet files written to a temporary folder. loadAll reads whichever
 * packets the folder holds, and has() then reports which tables are loaded. A packet that is cut
 * short, or that lacks a column a lookup needs, makes load() return Load::Damaged with an error
 * naming the file or the column. It also leaves that table absent and makes loadAll fail.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "ExportTestSupport.h"
#include "court/CourtTables.h"

namespace {

// The ASSERT inside this void helper returns only from the helper, so a failed write is reported
// with saveCodeTable's error but the calling test goes on.
void writePacket(const QString &path, const QStringList &fields, const QList<QList<QVariant>> &rows)
{
    QString error;
    ASSERT_TRUE(saveCodeTable(path, fields, rows, &error, QStringLiteral("fixed"), 25)) << error.toStdString();
}

} // namespace

TEST(CourtTables, LoadsPresentFilesAndMarksMissingOnesAbsent)
{
    TestDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writePacket(folder + QStringLiteral("VUVUD_SUBELEMDESP_2014.XML"),
                {QStringLiteral("ELEMENTO"), QStringLiteral("SUB"), QStringLiteral("DESCRICAO")},
                {{QStringLiteral("30"), QStringLiteral("001"), QStringLiteral("COMBUSTIVEIS")},
                 {QStringLiteral("39"), QStringLiteral("999 "), QStringLiteral("OUTROS")}});
    // Letter case of the file name does not matter.
    writePacket(folder + QStringLiteral("vuvud_fonte_recurso_2014.xml"),
                {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")}, {{QStringLiteral("001 "), QStringLiteral("X")}});

    CourtTables t;
    QString error;
    // No Aplicacao packet is written, yet loadAll succeeds: an absent file only leaves its table
    // unloaded.
    ASSERT_TRUE(t.loadAll(folder, &error)) << error.toStdString();
    EXPECT_TRUE(t.has(CourtTables::Sub));
    EXPECT_TRUE(t.has(CourtTables::Fonte));
    EXPECT_FALSE(t.has(CourtTables::Aplicacao));
    // The row was saved as "999 " and is found as "999"; 39/001 is absent because "001" exists
    // only under element 30.
    EXPECT_TRUE(t.containsSub(QStringLiteral("39"), QStringLiteral("999")));
    EXPECT_FALSE(t.containsSub(QStringLiteral("39"), QStringLiteral("001")));
    EXPECT_EQ(t.subDescription(QStringLiteral("30"), QStringLiteral("001")), QStringLiteral("COMBUSTIVEIS"));
    EXPECT_TRUE(t.containsFonte(QStringLiteral("001")));
    EXPECT_FALSE(t.containsFonte(QStringLiteral("002")));
    EXPECT_FALSE(t.containsAplicacao(QStringLiteral("100")));
}

TEST(CourtTables, DamagedFileIsAnErrorNamingTheFile)
{
    TestDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QFile f(folder + QStringLiteral("VUVUD_CODIGO_APLICACAO_2014.XML"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS>");
    f.close();
    CourtTables t;
    QString error;
    EXPECT_EQ(t.load(folder, CourtTables::Aplicacao, &error), CourtTables::Load::Damaged);
    EXPECT_TRUE(error.contains(QStringLiteral("VUVUD_CODIGO_APLICACAO_2014.XML"))) << error.toStdString();
    EXPECT_FALSE(t.has(CourtTables::Aplicacao));
    EXPECT_FALSE(t.loadAll(folder, &error));

    // A packet without the columns the lookups need is damaged too.
    writePacket(folder + QStringLiteral("VUVUD_CODIGO_APLICACAO_2014.XML"), {QStringLiteral("COD")}, {});
    // The same object loads again after the failure; this packet parses but has no CODIGO column,
    // and the error names it.
    EXPECT_EQ(t.load(folder, CourtTables::Aplicacao, &error), CourtTables::Load::Damaged);
    EXPECT_TRUE(error.contains(QStringLiteral("CODIGO"))) << error.toStdString();
}
