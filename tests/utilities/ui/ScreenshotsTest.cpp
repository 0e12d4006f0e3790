/*
 * Builds one demo installation and exports months 1 and 3 once for the whole suite, then opens
 * each maintenance window over that shared database. Each window is checked for a usable layout on
 * the small screen, and a picture of it over the dimmed main window is saved. SetUpTestSuite
 * creates the static folder, scripted dialogs and database that every window and check share, and
 * TearDownTestSuite frees them. The single test also requires that no window raised a dialog while
 * it was being opened and checked.
 */
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "UtilitiesUiSupport.h"
#include "app/ui/MainWindow.h"
#include "DemoInstallation.h"
#include "export/registers/SupplierWriters.h"
#include "utilities/ReferenceRepair.h"
#include "utilities/ui/SupplierReferenceWindow.h"
#include "utilities/ui/RegisterRepairWindow.h"
#include "utilities/ui/CollectorPathWindow.h"
#include "utilities/ui/BankAccountReferenceWindow.h"
#include "utilities/ui/QueryWindow.h"
#include "app/ui/RegisteredWindows.h"

namespace {

// The demo municipality after the exports of January and March: suppliers
// sent, accounts dated.
class MaintenanceScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new TestDir;
        QString error;
        // copyInto returns an empty path when it fails and puts the reason in error, so the
        // assertion prints that reason.
        const QString demo = DemoInstallation::copyInto(dir->file("demo"), &error);
        ASSERT_FALSE(demo.isEmpty()) << error.toStdString();
        dialogs = new ScriptedDialogs;
        dm = new HostDatabase(HostEnvironment::withProgramFolder(demo), *dialogs);
        // The database must be created before the export runs read from it.
        ASSERT_TRUE(dm->create());
        QDir().mkpath(dir->file("saida"));
        for (int month : {1, 3}) {
            // The suppliers' writer records the suppliers sent; the checks
            // and the other writers add nothing these windows show.
            ExportRun run(*dm, *dialogs);
            run.registerWriter("Fornecedores", Fornecedores);
            ExportOptions o;
            o.month = month;
            o.outputFolder = dir->file("saida") + "/";
            o.entityCode = "1";
            o.entityName = "PREFEITURA MUNICIPAL DE SERRA DO TEPEQUÉM";
            o.unitCode = "101";
            o.cpfContador = "111.444.777-35";
            o.cpfGestor = "529.982.247-25";
            run.run(o);
        }
        // Forgets the dialogs raised by the exports, so the final check in the test sees only the
        // calls the windows made.
        dialogs->calls.clear();
    }

    static void TearDownTestSuite()
    {
        // The database is deleted before the dialogs because it was constructed holding a
        // reference to them.
        delete dm;
        delete dialogs;
        delete dir;
    }

    // The window must be usable on the small screen; its picture over the
    // dimmed main window is written when asked for.
    void check(QWidget *w, const QString &name)
    {
        SCOPED_TRACE(name.toStdString());
        w->show();
        QApplication::processEvents();
        expectUsableLayout(*w);

        // A fresh registry and main window are built for every check, so no window's picture
        // depends on an earlier one.
        WindowRegistry registry;
        registerProgramWindows(registry);
        MainWindow main(*dm, *dialogs, registry,
                                 LaunchContract::parse({"x", QLatin1String(LaunchContract::kLaunchMarker), "maria"}));
        main.show();
        // The window state is cleared before the resize because a maximised window would not take
        // the SmallScreen size.
        main.setWindowState(Qt::WindowNoState);
        main.resize(SmallScreen);
        QApplication::processEvents();
        saveScreenshot(overBackdrop(main, *w), name);
    }

    static TestDir *dir;
    static ScriptedDialogs *dialogs;
    static HostDatabase *dm;
};

TestDir *MaintenanceScreens::dir = nullptr;
ScriptedDialogs *MaintenanceScreens::dialogs = nullptr;
HostDatabase *MaintenanceScreens::dm = nullptr;

} // namespace

// One test: the demo municipality is built once for all the windows.
TEST_F(MaintenanceScreens, EveryWindowFitsA1024By768ScreenWithDemoData)
{
    {
        BankAccountReferenceWindow w(*dm, *dialogs);
        check(&w, "utilities-contas-correntes");
        // More than five rows and more than two entities show that the window loaded the demo data
        // rather than an empty grid.
        EXPECT_GT(w.grid()->model()->rowCount(), 5);
        EXPECT_GT(w.cbEntidade()->count(), 2);
    }
    {
        SupplierReferenceWindow w(*dm, *dialogs);
        check(&w, "utilities-fornecedores");
        EXPECT_GT(w.grid()->model()->rowCount(), 5);
    }
    {
        RegisterRepairWindow w(*dm, *dialogs);
        check(&w, "utilities-acerto");
    }
    {
        QueryWindow w(*dm);
        // The pointer is used without a check, so the test relies on repairTarget knowing the
        // "programa" target.
        const RepairTarget *programme = repairTarget("programa");
        w.setFiltro(programme->searchBase);
        w.setCampo(programme->searchPrefix);
        check(&w, "utilities-consulta");
        EXPECT_GT(w.grid()->model()->rowCount(), 3);
    }
    {
        CollectorPathWindow w(dm->environment(), *dialogs);
        check(&w, "utilities-coletor");
    }
    // All windows share one ScriptedDialogs, so a message box raised by any of them fails this
    // check, and the recorded texts are printed.
    EXPECT_TRUE(dialogs->calls.isEmpty()) << dialogs->texts().join("\n").toStdString();
}
