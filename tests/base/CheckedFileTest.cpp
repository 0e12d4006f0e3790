#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/CheckedFile.h"
#include "base/XmlText.h"

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

} // namespace

TEST(XmlText, RemovesWhatXml10CannotCarryAndKeepsTheRest)
{
    struct Case {
        const char *name;
        QString in;
        QString out;
    };
    const QChar nul(0);
    const QList<Case> cases = {
        {"plain text with accents", "São João - d'Oeste", "São João - d'Oeste"},
        {"tab, line feed and carriage return stay", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"C0 controls go", "a\x01" "b\x0B" "c\x1B" "d\x1F", "abcd"},
        {"NUL, as Firebird gives an undefined WIN1252 byte", QString("a") + nul + "b" + nul, "ab"},
        {"DEL and C1 controls go", QString("a\x7F") + QChar(0x81) + "b" + QChar(0x8D) + QChar(0x9D), "ab"},
        {"markup stays for the writer to escape", "<a href=\"x\">&'</a>", "<a href=\"x\">&'</a>"},
        {"euro, curly quotes and NBSP stay", QString::fromUtf8("€ “x” \u00A0ÿ"), QString::fromUtf8("€ “x” \u00A0ÿ")},
        {"unpaired surrogates go", QString("a") + QChar(0xD800) + "b" + QChar(0xDC00), "ab"},
        {"a surrogate pair stays", QString::fromUcs4(U"x\U0001F600y"), QString::fromUcs4(U"x\U0001F600y")},
        {"U+FFFE and U+FFFF go", QString("a") + QChar(0xFFFE) + QChar(0xFFFF) + "b", "ab"},
        {"only controls", "\x01\x02", ""},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xmlCarriableText(c.in), c.out);
        EXPECT_EQ(isXmlCarriable(c.in), c.in == c.out);
    }
    // Clean text is handed back as it is, without a copy.
    const QString clean = QStringLiteral("NOTA FISCAL 123");
    EXPECT_EQ(xmlCarriableText(clean).constData(), clean.constData());
}

TEST(CheckedFile, WritesTheWholeFileUnderItsFinalName)
{
    TestDir dir;
    const QString path = dir.file("a.txt");
    QString error;
    ASSERT_TRUE(CheckedFile::writeFile(path, "primeira", &error)) << error.toStdString();
    ASSERT_TRUE(CheckedFile::writeFile(path, QByteArray(20000, 'x'), &error)) << error.toStdString();
    EXPECT_EQ(contents(path), QByteArray(20000, 'x'));
    EXPECT_EQ(entries(dir.path()), QStringList{"a.txt"});

    // Written piece by piece, as a stream writer does.
    CheckedFile f(dir.file("b.txt"));
    ASSERT_TRUE(f.open());
    for (int i = 0; i < 1000; ++i)
        f.write("0123456789");
    EXPECT_FALSE(QFile::exists(dir.file("b.txt"))); // not before the commit
    ASSERT_TRUE(f.commit()) << f.errorMessage().toStdString();
    EXPECT_EQ(contents(dir.file("b.txt")).size(), 10000);

    // A cancelled file leaves nothing behind.
    {
        CheckedFile c(dir.file("c.txt"));
        ASSERT_TRUE(c.open());
        c.write("abc");
        c.cancel();
    }
    {
        CheckedFile d(dir.file("d.txt")); // neither committed nor cancelled
        ASSERT_TRUE(d.open());
        d.write("abc");
    }
    EXPECT_EQ(entries(dir.path()), QStringList({"a.txt", "b.txt"}));

    CheckedFile missing(dir.file("nao/existe/e.txt"));
    EXPECT_FALSE(missing.open());
    EXPECT_TRUE(missing.errorMessage().contains("e.txt")) << missing.errorMessage().toStdString();
}

// The kernel refuses the writes (past the size limit, as a full disk does):
// the file that was there stays as it was and no cut file appears, whether the
// writer looked at the result of its writes or not.
TEST(CheckedFile, AFailedWriteNeverReplacesTheFileAndNamesFileAndCause)
{
    TestDir dir;
    const QString path = dir.file("LOG.XML");
    QString error;
    ASSERT_TRUE(CheckedFile::writeFile(path, "antigo", &error));

    {
        FileSizeLimit limit(8192);
        EXPECT_FALSE(CheckedFile::writeFile(path, QByteArray(50000, 'n'), &error));
    }
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    EXPECT_TRUE(error.contains("File too large")) << error.toStdString();
    EXPECT_EQ(contents(path), "antigo");

    // A writer that ignores what its writes return (an XML stream, a PDF engine).
    CheckedFile f(dir.file("novo.xml"));
    ASSERT_TRUE(f.open());
    {
        FileSizeLimit limit(8192);
        for (int i = 0; i < 100; ++i)
            f.write(QByteArray(1000, 'z'));
    }
    EXPECT_TRUE(f.failed());
    EXPECT_FALSE(f.commit());
    EXPECT_TRUE(f.errorMessage().contains("novo.xml")) << f.errorMessage().toStdString();
    EXPECT_EQ(entries(dir.path()), QStringList{"LOG.XML"});
}
