/*
 * Generates a demo municipality and exports months 1 and 3 once for the suite, then opens each
 * maintenance window over that shared database. check() measures whether each window fits a 1024 x
 * 768 screen. It verifies the window's size and, for every visible button, label, group box and
 * combo box, that the widget lies inside the window and its text fits. When SAGRES_SCREENSHOT_DIR
 * is set, it also paints the window centred over a dimmed main window and saves it as a PNG. The
 * test finally requires that no window raised a dialog.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "UtilitiesUiSupport.h"
#include "app/ui/TFrmPrincipalRR2014.h"
#include "demo/DemoGenerator.h"
#include "export/registers/SupplierWriters.h"
#include "utilities/ReferenceRepair.h"
#include "utilities/ui/TfrmAcertaFornecedorPI.h"
#include "utilities/ui/TfrmAcerto.h"
#include "utilities/ui/TfrmCaminhoNotas.h"
#include "utilities/ui/TfrmContaCorrentePI.h"
#include "utilities/ui/TfrmCosulta.h"

namespace {

// The demo municipality after the exports of January and March: suppliers
// sent, accounts dated.
class MaintenanceScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new TestDir;
        QString error;
        DemoGenerator generator;
        // generate reports failure through its result and error, and the assertion prints the
        // reason.
        ASSERT_TRUE(generator.generate(dir->file("demo"), 1, &error)) << error.toStdString();
        dialogs = new ScriptedDialogs;
        dm = new Tdm(HostEnvironment::withProgramFolder(dir->file("demo")), *dialogs);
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
        // Drops the export's dialogs, so only calls made by the windows reach the test's final
        // check.
        dialogs->calls.clear();
    }

    static void TearDownTestSuite()
    {
        // The database goes before the dialogs, since it was built holding a reference to them.
        delete dm;
        delete dialogs;
        delete dir;
    }

    // The window must be usable on a 1024 x 768 screen: it fits (with room for
    // a title bar), every button and label lies inside it and shows its whole
    // caption. Writes the window over the dimmed main window when
    // SAGRES_SCREENSHOT_DIR is set.
    void check(QWidget *w, const QString &name)
    {
        SCOPED_TRACE(name.toStdString());
        w->show();
        QApplication::processEvents();
        EXPECT_LE(w->width(), 1024);
        // At most 728 pixels tall, leaving 40 of the 768 for the title bar.
        EXPECT_LE(w->height(), 768 - 40);
        const QRect inside = w->rect();
        const auto within = [&](QWidget *child) {
            // The child's origin is mapped into the window's coordinates, so nested widgets are
            // tested against the window's rectangle rather than their parent's.
            return inside.contains(QRect(child->mapTo(w, QPoint(0, 0)), child->size()));
        };
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            // Hidden buttons and buttons without text are skipped.
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_TRUE(within(b));
            // '&' only marks a mnemonic and is not drawn, so it is removed before measuring. With
            // the 8-pixel margin, a 60-pixel caption needs a button at least 68 wide.
            const QString caption = QString(b->text()).remove('&');
            EXPECT_LE(b->fontMetrics().horizontalAdvance(caption) + 8, b->width());
        }
        for (QLabel *l : w->findChildren<QLabel *>()) {
            if (!l->isVisible())
                continue;
            SCOPED_TRACE(l->text().toStdString());
            EXPECT_TRUE(within(l));
            // Multi-line labels are measured line by line against the label's contents rectangle.
            for (const QString &line : l->text().split('\n'))
                EXPECT_LE(l->fontMetrics().horizontalAdvance(line), l->contentsRect().width());
        }
        for (QGroupBox *g : w->findChildren<QGroupBox *>()) {
            if (!g->isVisible())
                continue;
            SCOPED_TRACE(g->title().toStdString());
            EXPECT_TRUE(within(g));
            // Group titles get a 16-pixel margin beyond their text.
            EXPECT_LE(g->fontMetrics().horizontalAdvance(g->title()) + 16, g->width());
        }
        for (QComboBox *c : w->findChildren<QComboBox *>()) {
            if (!c->isVisible())
                continue;
            EXPECT_TRUE(within(c));
            for (int i = 0; i < c->count(); ++i)
                EXPECT_LE(c->fontMetrics().horizontalAdvance(c->itemText(i)), c->width() - 20)
                    << c->itemText(i).toStdString();
        }

        const QString out = qEnvironmentVariable("SAGRES_SCREENSHOT_DIR");
        // Without the variable, only the layout is checked and no main window is built.
        if (out.isEmpty())
            return;
        WindowRegistry registry;
        registerProgramWindows(registry);
        TFrmPrincipalRR2014 main(*dm, *dialogs, registry,
                                 LaunchContract::parse({"x", QLatin1String(LaunchContract::kLaunchMarker), "maria"}));
        main.show();
        // The state is cleared before the resize so a maximised main window takes the 1024 x 768
        // size.
        main.setWindowState(Qt::WindowNoState);
        main.resize(1024, 768);
        QApplication::processEvents();
        QPixmap screen = main.grab();
        {
            QPainter p(&screen);
            // A grey at alpha 200 of 255 dims the main window under the picture.
            p.fillRect(screen.rect(), QColor(83, 83, 83, 200));
            const QPixmap window = w->grab();
            // The window is centred: a 600-pixel window on the 1024-pixel screen is drawn at x =
            // (1024 - 600) / 2 = 212.
            p.drawPixmap((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2, window);
        }
        QDir().mkpath(out);
        // mkpath creates the folder if needed, and the file is named after the window's name.
        EXPECT_TRUE(screen.save(out + "/" + name + ".png"));
    }

    static TestDir *dir;
    static ScriptedDialogs *dialogs;
    static Tdm *dm;
};

TestDir *MaintenanceScreens::dir = nullptr;
ScriptedDialogs *MaintenanceScreens::dialogs = nullptr;
Tdm *MaintenanceScreens::dm = nullptr;

} // namespace

// One test: the demo municipality is built once for all the windows.
TEST_F(MaintenanceScreens, EveryWindowFitsA1024By768ScreenWithDemoData)
{
    {
        TfrmContaCorrentePI w(*dm, *dialogs);
        check(&w, "utilities-contas-correntes");
        EXPECT_GT(w.grid()->model()->rowCount(), 5);
        EXPECT_GT(w.cbEntidade()->count(), 2);
    }
    {
        TfrmAcertaFornecedorPI w(*dm, *dialogs);
        check(&w, "utilities-fornecedores");
        EXPECT_GT(w.grid()->model()->rowCount(), 5);
    }
    {
        TfrmAcerto w(*dm, *dialogs);
        check(&w, "utilities-acerto");
    }
    {
        TfrmCosulta w(*dm);
        const RepairTarget *programme = repairTarget("programa");
        w.setFiltro(programme->searchBase);
        w.setCampo(programme->searchPrefix);
        check(&w, "utilities-consulta");
        EXPECT_GT(w.grid()->model()->rowCount(), 3);
    }
    {
        TfrmCaminhoNotas w(dm->environment(), *dialogs);
        check(&w, "utilities-coletor");
    }
    EXPECT_TRUE(dialogs->calls.isEmpty()) << dialogs->texts().join("\n").toStdString();
}
