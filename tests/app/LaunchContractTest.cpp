/*
 * Checks the launch contract: parsing accepts a start only when the exact marker is the second
 * argument, takes the third as the user name and turns on diagnostic mode only for the exact
 * diagnostic user. The program version must be four dot-separated integers, and the main window's
 * caption changes once sibling module files sit in the folder.
 */
#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "config/LaunchContract.h"

using namespace LaunchContract;

TEST(LaunchContract, OnlyTheMarkerOpensTheProgram)
{
    struct Case {
        QStringList args;
        bool accepted;
        QString user;
        bool diagnostic;
    };
    const QString m = QLatin1String(kLaunchMarker);
    // A lowercased marker is refused, yet the third argument still becomes the user name; an
    // uppercased diagnostic user is accepted but is not diagnostic, so that match is
    // case-sensitive.
    const QList<Case> cases = {
        {{"sagres-rr2014"}, false, "", false},
        {{}, false, "", false},
        {{"sagres-rr2014", "maria"}, false, "", false},
        {{"sagres-rr2014", m.toLower(), "maria"}, false, "maria", false},
        {{"sagres-rr2014", m}, true, "", false},
        {{"sagres-rr2014", m, "maria"}, true, "maria", false},
        {{"sagres-rr2014", m, QLatin1String(kDiagnosticUser)}, true, QLatin1String(kDiagnosticUser), true},
        {{"sagres-rr2014", m, QString(kDiagnosticUser).toUpper()}, true, QString(kDiagnosticUser).toUpper(), false},
    };
    for (const Case &c : cases) {
        // Tags a failing expectation with the arguments of its case.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const LaunchArguments a = parse(c.args);
        EXPECT_EQ(a.accepted, c.accepted);
        EXPECT_EQ(a.userName, c.user);
        EXPECT_EQ(a.diagnostic, c.diagnostic);
    }
    EXPECT_EQ(QString(kDiagnosticUser).size(), 6);
    EXPECT_FALSE(refusalMessage().isEmpty());
}

TEST(LaunchContract, VersionHasFourNumbers)
{
    const QStringList parts = programVersion().split('.');
    ASSERT_EQ(parts.size(), 4);
    for (const QString &p : parts) {
        bool ok = false;
        p.toInt(&ok);
        EXPECT_TRUE(ok) << p.toStdString();
    }
}

TEST(LaunchContract, SiblingModuleChangesTheCaption)
{
    TestDir dir;
    // With no sibling files the caption is the plain title.
    EXPECT_EQ(mainWindowCaption(dir.path(), "1.2.3.4"), "Tribunal de Contas do Estado de Roraima");

    // Empty files are enough: only their presence and ostrel.exe's modification time feed the
    // caption.
    for (const char *name : {"ostrep.exe", "ostrel.exe"}) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QDateTime stamp(QDate(2014, 3, 7), QTime(9, 30));
    QFile rel(dir.file("ostrel.exe"));
    ASSERT_TRUE(rel.open(QIODevice::ReadWrite));
    ASSERT_TRUE(rel.setFileTime(stamp, QFileDevice::FileModificationTime));
    rel.close();
    // The caption carries ostrel.exe's time in the default locale's short format and the version
    // passed in.
    EXPECT_EQ(mainWindowCaption(dir.path(), "1.2.3.4"), "ZELT 8.0 - MODULO TCE-RR - Atualizado dia " +
                                                            QLocale().toString(stamp, QLocale::ShortFormat) +
                                                            "   Versão : 1.2.3.4");
}
