/*
 * Checks how ReferenceList loads a court list from a directory. Each Kind finds its own XML file
 * by name whatever the letter case, reports Missing, Loaded or Damaged, and answers lookups on the
 * loaded rows. Each file is written with textPacket just before its load.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "data/DataPacket.h"
#include "relations/ReferenceList.h"

TEST(ReferenceList, ReadsTheCourtListsWhateverTheLetterCaseOfTheirFiles)
{
    TestDir dir;
    QString error;
    ReferenceList revenue(ReferenceList::Kind::Revenue);
    // Before the file exists, the load reports Missing and the rows stay closed.
    EXPECT_EQ(revenue.load(dir.path(), &error), ReferenceList::Load::Missing);
    EXPECT_FALSE(revenue.isLoaded());
    EXPECT_FALSE(revenue.rows().isOpen());

    // The code is stored with blanks around it, and the checks show it trimmed on load. Lookups
    // trim their argument too. findCodeNoCase ignores letter case but needs the whole code, so
    // 1112 finds nothing.
    ASSERT_TRUE(textPacket({"CODIGO", "DESCRICAO"}, {{" 11120200 ", "IPTU"}, {"abc1", "LETRAS"}})
                    .save(dir.file("vuvud_receitaorc_2014.xml"), &error))
        << error.toStdString();
    ASSERT_EQ(revenue.load(dir.path(), &error), ReferenceList::Load::Loaded) << error.toStdString();
    EXPECT_EQ(revenue.rows().rowCount(), 2);
    EXPECT_EQ(revenue.rows().value("CODIGO").toString(), "11120200");
    EXPECT_TRUE(revenue.containsCode("11120200 "));
    EXPECT_EQ(revenue.description("11120200"), "IPTU");
    EXPECT_EQ(revenue.findCodeNoCase("ABC1"), "abc1");
    EXPECT_TRUE(revenue.findCodeNoCase("1112").isEmpty());

    ReferenceList subs(ReferenceList::Kind::SubElement);
    ASSERT_TRUE(textPacket({"ELEMENTO", "SUB", "DESCRICAO"}, {{"30", "022", "LIMPEZA"}})
                    .save(dir.file("VUVUD_SUBELEMDESP_2014.XML"), &error));
    ASSERT_EQ(subs.load(dir.path(), &error), ReferenceList::Load::Loaded);
    EXPECT_TRUE(subs.containsSub("30", "022"));
    // containsSub compares text exactly, so 022 and 22 differ.
    EXPECT_FALSE(subs.containsSub("30", "22"));
    EXPECT_EQ(subs.subDescription("30", "022"), "LIMPEZA");
    EXPECT_TRUE(subs.hasElement("30"));
    EXPECT_FALSE(subs.hasElement("39"));
}

TEST(ReferenceList, ADamagedListNamesItsFileAndLeavesNothingLoaded)
{
    TestDir dir;
    QString error;
    ReferenceList subs(ReferenceList::Kind::SubElement);
    // This file lacks the SUB column a SubElement list needs, so the error names both the file and
    // the column.
    ASSERT_TRUE(textPacket({"ELEMENTO", "DESCRICAO"}, {{"30", "SEM SUB"}})
                    .save(dir.file("VUVUD_SUBELEMDESP_2014.XML"), &error));
    EXPECT_EQ(subs.load(dir.path(), &error), ReferenceList::Load::Damaged);
    EXPECT_TRUE(error.contains("VUVUD_SUBELEMDESP_2014.XML")) << error.toStdString();
    EXPECT_TRUE(error.contains("SUB")) << error.toStdString();
    EXPECT_FALSE(subs.isLoaded());

    // A file cut off inside its METADATA is damaged too, and the list's rows stay closed.
    QFile cut(dir.file("VUVUD_RECEITAORC_2014.XML"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA>");
    cut.close();
    ReferenceList revenue(ReferenceList::Kind::Revenue);
    error.clear();
    EXPECT_EQ(revenue.load(dir.path(), &error), ReferenceList::Load::Damaged);
    EXPECT_TRUE(error.contains("VUVUD_RECEITAORC_2014.XML")) << error.toStdString();
    EXPECT_FALSE(revenue.rows().isOpen());
}
