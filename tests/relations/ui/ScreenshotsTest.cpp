/*
 * Takes screenshots of each register and relationship window over the demo data. SetUp copies the
 * demo installation into a test folder, creates a HostDatabase on it, builds one WindowContext and
 * shows the main window at SmallScreen size. Each block then opens a window or picker, checks its
 * row count and layout with expectUsableLayout, and saves a picture of it over the dimmed main
 * window. The order in SetUp matters: the database is created before the context that refers to
 * it, and the registry is filled before the main window receives it.
 */
#include <QRadioButton>
#include <QPushButton>
#include <QTabWidget>

#include "DemoInstallation.h"
#include "RegisterWindowsFixture.h"
#include "widgets/ListGrid.h"
#include "app/ui/MainWindow.h"
#include "relations/ui/AssignmentWindow.h"
#include "relations/ui/CodePicker.h"
#include "relations/ui/RelationGrid.h"
#include "relations/ui/RevenueRelationsWindow.h"
#include "relations/ui/EntityCodesWindow.h"
#include "relations/ui/PoliticalAgentWindow.h"
#include "relations/ui/AgentSearchWindow.h"
#include "relations/ui/BudgetUnitSearchWindow.h"
#include "relations/ui/CategoryRelationsWindow.h"
#include "app/ui/RegisteredWindows.h"

namespace {

class Screenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        const QString demo = DemoInstallation::copyInto(dir.file("demo"), &error);
        // An empty path means the copy failed, and the error text says why.
        ASSERT_FALSE(demo.isEmpty()) << error.toStdString();
        dm = std::make_unique<HostDatabase>(HostEnvironment::withProgramFolder(demo), dialogs);
        ASSERT_TRUE(dm->create());
        launch.accepted = true;
        launch.userName = QStringLiteral("maria");
        context = std::make_unique<WindowContext>(
            WindowContext{*dm, dialogs, launch, QStringLiteral("1.0.0.0"), ExternalPrograms::Settings::defaults()});
        registerProgramWindows(registry);
        main = std::make_unique<MainWindow>(*dm, dialogs, registry, launch);
        main->show();
        // Leaves any maximized or minimized state so the resize to SmallScreen takes effect.
        main->setWindowState(Qt::WindowNoState);
        main->resize(SmallScreen);
        QApplication::processEvents();
    }

    // The window over the dimmed main window, as the backdrop host shows it.
    void save(QWidget &w, const QString &name) { saveScreenshot(overBackdrop(*main, w), name); }

    // Members are destroyed in reverse order, so the main window and context go before dm, and dm
    // goes before the test folder it opened.
    TestDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<HostDatabase> dm;
    LaunchContract::LaunchArguments launch;
    WindowRegistry registry;
    std::unique_ptr<WindowContext> context;
    std::unique_ptr<MainWindow> main;
};

} // namespace

TEST_F(Screenshots, RegisterWindowsFitTheScreenWithDemoData)
{
    {
        PoliticalAgentWindow w(*context);
        w.show();
        QApplication::processEvents();
        // The demo data holds 11 political agents.
        EXPECT_EQ(w.grid()->model()->rowCount(), 11);
        // Page 1 holds the list; double-clicking row 3 must switch back to page 0 with the form
        // filled.
        w.pages()->setCurrentIndex(1);
        QApplication::processEvents();
        expectUsableLayout(w);
        save(w, "agentes-politicos-lista");
        w.grid()->selectRow(3);
        Q_EMIT w.grid()->doubleClicked(w.grid()->model()->index(3, 0));
        QApplication::processEvents();
        EXPECT_EQ(w.pages()->currentIndex(), 0);
        EXPECT_FALSE(w.edNome()->text().isEmpty());
        expectUsableLayout(w);
        save(w, "agentes-politicos-cadastro");
        // Editing: other buttons are enabled, and Tab must still read in order.
        w.btnAlterar()->click();
        expectUsableLayout(w);
        w.btnCancelar()->click();
    }
    for (const bool gestor : {true, false}) {
        // Both factories return owned windows; the loop checks managers first and then expense
        // ordainers on the same demo rows.
        std::unique_ptr<AssignmentWindow> w(gestor ? AssignmentWindow::createUnitManagers(*context)
                                                   : AssignmentWindow::createExpenseOrdainers(*context));
        w->show();
        QApplication::processEvents();
        EXPECT_EQ(w->grid()->model()->rowCount(), 11);
        w->grid()->selectRow(5);
        Q_EMIT w->grid()->doubleClicked(w->grid()->model()->index(5, 0));
        QApplication::processEvents();
        // The unit's name comes with the row.
        EXPECT_FALSE(w->edNomeUnidade()->text().isEmpty());
        expectUsableLayout(*w);
        save(*w, gestor ? "gestores-por-unidade" : "ordenadores-por-unidade");
        w->btnAlterar()->click();
        expectUsableLayout(*w);
        w->btnCancelar()->click();
    }
    {
        BudgetUnitSearchWindow w(*dm, dialogs);
        w.show();
        // The Contains option matches "secretaria" anywhere in the name, which gives more than
        // three units.
        w.rbOption(SearchWindow::Option::Contains)->click();
        w.edPesquisa()->setText("secretaria");
        w.btnPesquisar()->click();
        QApplication::processEvents();
        EXPECT_GT(w.grid()->model()->rowCount(), 3);
        expectUsableLayout(w);
        save(w, "pesquisa-unidade-orcamentaria");
    }
    {
        AgentSearchWindow w(*dm, dialogs);
        w.show();
        w.btnPesquisar()->click();
        QApplication::processEvents();
        EXPECT_EQ(w.grid()->model()->rowCount(), 11);
        expectUsableLayout(w);
        save(w, "pesquisa-agentes-politicos");
    }
    // No dialog may appear in this test; on failure the recorded texts are printed.
    EXPECT_TRUE(dialogs.calls.isEmpty()) << dialogs.texts().join("\n").toStdString();
}

TEST_F(Screenshots, RelationshipWindowsFitTheScreenWithDemoData)
{
    {
        EntityCodesWindow w(*context);
        w.show();
        QApplication::processEvents();
        EXPECT_GE(w.grid()->model()->rowCount(), 5);
        expectUsableLayout(w);
        save(w, "relacionamento-entidades");
    }
    for (const RevenueRelationsWindow::Mode mode : {RevenueRelationsWindow::Mode::Receita, RevenueRelationsWindow::Mode::Deducao}) {
        RevenueRelationsWindow w(*context, mode);
        w.show();
        QApplication::processEvents();
        // The Receita mode must list more than 10 cards and the Deducao mode more than 3.
        EXPECT_GT(w.grid()->model()->rowCount(), mode == RevenueRelationsWindow::Mode::Receita ? 10 : 3);
        // Moving the current cell to row 1 updates the status line, which must start with the
        // "TCE-PI: " prefix.
        w.grid()->setCurrentIndex(w.grid()->model()->index(1, 1));
        QApplication::processEvents();
        EXPECT_TRUE(w.lblStatus()->text().startsWith("TCE-PI: "));
        expectUsableLayout(w);
        save(w, mode == RevenueRelationsWindow::Mode::Receita ? "relacionamento-receita" : "relacionamento-deducao");
    }
    {
        // The picker is configured directly, with the same title, preset and status the revenue
        // window gives it for card 104.
        RevenueCodePicker picker(*dm, dialogs);
        picker.setTitle("Código da Receita Orçamentária");
        picker.setKind("11");
        picker.presetCode("1721", true);
        picker.setStatus("1721.01.02 - COTA-PARTE DO FPM");
        picker.show();
        QApplication::processEvents();
        EXPECT_GE(picker.grid()->model()->rowCount(), 3);
        expectUsableLayout(picker);
        save(picker, "lista-receitas");
    }
    {
        CategoryRelationsWindow w(*context);
        w.show();
        QApplication::processEvents();
        EXPECT_GT(w.grid()->model()->rowCount(), 5);
        expectUsableLayout(w);
        save(w, "relacionamento-categorias");
    }
    {
        SubElementPicker picker(*dm, dialogs);
        picker.setCategory("30", "16");
        picker.setStatus("3.3.90.30.16 - ELEMENTO (30)  MATERIAL DE EXPEDIENTE");
        picker.show();
        QApplication::processEvents();
        EXPECT_EQ(picker.grid()->model()->rowCount(), 4);
        // Category sub-element "16" is matched as the three-digit "016" in the list.
        EXPECT_EQ(picker.value("SUB").toString(), "016");
        expectUsableLayout(picker);
        save(picker, "lista-categorias");
    }
    // Save confirmations are the only dialogs allowed in this test.
    for (const auto &c : dialogs.calls)
        EXPECT_TRUE(c.text == "Informações Salvas Com Sucesso!") << c.text.toStdString();
}
