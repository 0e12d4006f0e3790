/*
 * Checks the launch contract: which command lines open the program and with what user and
 * diagnostic flag. It also checks that the version string has four numeric parts and how the main
 * window caption depends on sibling files in the program folder.
 */
#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "config/LaunchContract.h"

using namespace LaunchContract;

TEST(LaunchContract, OnlyTheMarkerOpensTheProgram)
{
    // The first argument is the program's own name; the others follow as the host passes them.
    struct Case {
        QStringList args;
        bool accepted;
        QString user;
        bool diagnostic;
    };
    // The values the host suite is told about (README): its marker and the diagnostic user.
    const QString m = QStringLiteral("ZELT_TCERR_2014");
    // The cases show the rules. Only the exact, case-sensitive marker as the second argument is
    // accepted. The third argument becomes the user even when the launch is refused. Only the
    // lowercase "diagno" turns on the diagnostic flag.
    const QList<Case> cases = {
        {{"sagres-rr2014"}, false, "", false},
        {{}, false, "", false},
        {{"sagres-rr2014", "maria"}, false, "", false},
        {{"sagres-rr2014", m.toLower(), "maria"}, false, "maria", false},
        {{"sagres-rr2014", m}, true, "", false},
        {{"sagres-rr2014", m, "maria"}, true, "maria", false},
        {{"sagres-rr2014", m, "diagno"}, true, "diagno", true},
        {{"sagres-rr2014", m, "DIAGNO"}, true, "DIAGNO", false},
        {{"sagres-rr2014", m, "diagnostico"}, true, "diagnostico", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const LaunchArguments a = parse(c.args);
        EXPECT_EQ(a.accepted, c.accepted);
        EXPECT_EQ(a.userName, c.user);
        EXPECT_EQ(a.diagnostic, c.diagnostic);
    }
    EXPECT_EQ(refusalCaption(), "Atenção");
    EXPECT_EQ(refusalMessage(), "Este módulo deve ser executado a partir do sistema ZELT.");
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

// With neither file present, the caption is the plain court name. Once both files exist, it
// carries the modification time of ostrel.exe and the given version.
TEST(LaunchContract, SiblingModuleChangesTheCaption)
{
    TestDir dir;
    EXPECT_EQ(mainWindowCaption(dir.path(), "1.2.3.4"), "Tribunal de Contas do Estado de Roraima");

    for (const char *name : {"ostrep.exe", "ostrel.exe"}) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QDateTime stamp(QDate(2014, 3, 7), QTime(9, 30));
    QFile rel(dir.file("ostrel.exe"));
    // The file is reopened so that setFileTime, which works on an open file, can stamp it.
    ASSERT_TRUE(rel.open(QIODevice::ReadWrite));
    ASSERT_TRUE(rel.setFileTime(stamp, QFileDevice::FileModificationTime));
    rel.close();
    // dd/mm/yyyy whatever the machine's locale: a month-first one must not show through.
    const QLocale before;
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(mainWindowCaption(dir.path(), "1.2.3.4"),
                  "ZELT 8.0 - MODULO TCE-RR - Atualizado dia 07/03/2014 09:30   Versão : 1.2.3.4");
    }
    // Restores the default locale so that later tests in the same process see the one they started
    // with.
    QLocale::setDefault(before);
}
