/*
 * Drives CollectorPathWindow against a temporary program folder, where the window reads and writes
 * the collector path in TCEPI2014.INI. ScriptedDialogs records message boxes instead of showing
 * them, so tests can check their text and icon. The tests cover showing the stored path, browsing
 * through an injected file chooser, saving without losing other sections, and reporting a file
 * that cannot be written. ExternalPrograms reads the same entry to start the collector.
 */
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "UtilitiesUiSupport.h"
#include "config/ExternalPrograms.h"
#include "config/IniFile.h"
#include "utilities/ui/CollectorPathWindow.h"

namespace {

class CollectorPathWindowTest : public ::testing::Test {
protected:
    TestDir dir;
    HostEnvironment env = HostEnvironment::withProgramFolder(dir.file("prog"));
    ScriptedDialogs dialogs;

    // The program folder is created first so the INI file can be written inside it.
    void SetUp() override { QDir().mkpath(env.programFolder); }

    QString ini() const { return env.programFolder + "/TCEPI2014.INI"; }

    std::unique_ptr<CollectorPathWindow> open()
    {
        // Showing the window and processing events leaves it as a user would see it. Each call
        // builds a new window that reads the INI again.
        auto w = std::make_unique<CollectorPathWindow>(env, dialogs);
        w->show();
        QApplication::processEvents();
        return w;
    }
};

} // namespace

TEST_F(CollectorPathWindowTest, ShowsTheStoredPathOrNothing)
{
    EXPECT_TRUE(open()->edtCaminho()->text().isEmpty()); // no INI yet
    IniFile file(ini());
    // The entry is written with mixed-case names and later read back with upper-case ones.
    file.setValue("Path", "FileTeste2014", "D:\\Coletor\\ValidadorSagres.bat");
    ASSERT_TRUE(file.save());
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Coletor do SAGRES");
    EXPECT_EQ(w->edtCaminho()->text(), "D:\\Coletor\\ValidadorSagres.bat");
}

TEST_F(CollectorPathWindowTest, BrowseReplacesThePathUnlessCancelled)
{
    auto w = open();
    QStringList asked;
    QString answer = "/opt/validador/ValidadorSagres.bat";
    // The chooser receives the current text; an empty answer counts as cancelling and leaves the
    // path unchanged, so the second click records the first answer as current.
    w->setFileChooser([&](QWidget *, const QString &current) {
        asked << current;
        return answer;
    });
    w->btnProcurar()->click();
    EXPECT_EQ(w->edtCaminho()->text(), answer);
    answer.clear();
    w->btnProcurar()->click();
    EXPECT_EQ(w->edtCaminho()->text(), "/opt/validador/ValidadorSagres.bat");
    EXPECT_EQ(asked, (QStringList{"", "/opt/validador/ValidadorSagres.bat"}));
    EXPECT_EQ(CollectorPathWindow::fileDialogFilter(), "Coletor do Sagres (ValidadorSagres.bat)");
}

TEST_F(CollectorPathWindowTest, SalvarStoresThePathAndTheCollectorStartsIt)
{
    {
        QFile other(ini());
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        // A section the window does not own, with CRLF line ends, must still be there after
        // saving.
        other.write("[OUTRA]\r\nCHAVE=valor\r\n");
    }
    const QString bat = dir.file("Validador/ValidadorSagres.bat");
    QDir().mkpath(dir.file("Validador"));
    // An empty file stands in as the collector, so the stored path points at something that
    // exists.
    QFile(bat).open(QIODevice::WriteOnly);

    auto w = open();
    QTest::keyClicks(w->edtCaminho(), bat);
    w->btnSalvar()->click();
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].text, "Parâmetro Salvo Com Sucesso!");
    EXPECT_EQ(IniFile::read(ini(), "PATH", "FILETESTE2014"), bat);
    EXPECT_EQ(IniFile::read(ini(), "OUTRA", "CHAVE"), "valor");
    EXPECT_TRUE(w->isVisible());

    QStringList opened;
    // The injected opener receives the path that was just saved, instead of starting a program.
    EXPECT_TRUE(ExternalPrograms::openCollector(env, dialogs, [&](const QString &f) {
        opened << f;
        return true;
    }));
    EXPECT_EQ(opened, QStringList{bat});

    // An empty path is stored empty; the collector falls back to its default.
    w->edtCaminho()->clear();
    w->btnSalvar()->click();
    IniFile saved(ini());
    EXPECT_TRUE(saved.contains("PATH", "FILETESTE2014"));
    EXPECT_EQ(saved.value("PATH", "FILETESTE2014", "absent"), "");
    // With an empty stored value, the collector falls back to its fixed default path.
    EXPECT_EQ(ExternalPrograms::collectorPath(env), "C:\\ValidadorSagres2014\\ValidadorSagres.bat");
    EXPECT_EQ(dialogs.texts(), QStringList(2, "Parâmetro Salvo Com Sucesso!"));
}

TEST_F(CollectorPathWindowTest, AFileThatCannotBeWrittenIsReportedNotSaved)
{
    // A folder where the file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(ini()));
    auto w = open();
    w->edtCaminho()->setText("C:\\ValidadorSagres2014\\ValidadorSagres.bat");
    w->btnSalvar()->click();
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].icon, UserDialogs::Icon::Error);
    EXPECT_EQ(dialogs.calls[0].text, "Não foi possível gravar o arquivo " + ini());
    EXPECT_TRUE(QFileInfo(ini()).isDir());
}
