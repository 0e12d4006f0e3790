/*
 * Opens each register and relation window over demo data, inside a main window sized to a 1024x768
 * screen. expectUsableLayout then checks that every visible button and label lies inside its
 * window and has room for its caption. When SAGRES_SCREENSHOT_DIR is set, save also writes a PNG
 * of each window centred over a dimmed grab of the main window; otherwise nothing is written.
 * SetUp builds the demo files, a Tdm on them, a WindowContext and the main window, in that order,
 * since each uses the one before. Each test ends by checking which dialogs the windows raised.
 */
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "RegisterWindowsFixture.h"
#include "app/ui/TFrmPrincipalRR2014.h"
#include "demo/DemoGenerator.h"
#include "relations/ui/AssignmentWindow.h"
#include "relations/ui/ListGrid.h"
#include "relations/ui/TFrmAgPolitico.h"
#include "relations/ui/TFrmPesqAgentePublico.h"
#include "relations/ui/TFrmPesqUnidadeOrc.h"
#include "relations/ui/CodePicker.h"
#include "relations/ui/RelationGrid.h"
#include "relations/ui/TFM9.h"
#include "relations/ui/TFSagreEntidade.h"
#include "relations/ui/TFrmRelacionarCATEC.h"

namespace {

// The smallest screen the module is used on, less a task bar.
constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
// 768 less 40 pixels for the task bar.
constexpr int WorkAreaHeight = 728;

// Every control inside the window, every caption fitting its control.
void expectUsableLayout(QWidget &w)
{
    // Tags each failure with the window's object name so the report says which window broke.
    SCOPED_TRACE(w.objectName().toStdString());
    // Room for the title bar the window system adds.
    EXPECT_LE(w.width(), ScreenWidth);
    // For example, a window 698 pixels tall passes (698 + 30 = 728), while one 699 tall fails.
    EXPECT_LE(w.height() + 30, WorkAreaHeight);
    const QRect area = w.rect();
    for (QWidget *c : w.findChildren<QWidget *>()) {
        // isVisibleTo judges against w, so children hidden by their own parents are skipped. Child
        // windows are skipped too, as they are not laid out inside w.
        if (!c->isVisibleTo(&w) || c->isWindow())
            continue;
        // Maps the child's origin into w's coordinates so controls nested in group boxes or tabs
        // are compared with w's own rect.
        const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
        auto *button = qobject_cast<QAbstractButton *>(c);
        auto *label = qobject_cast<QLabel *>(c);
        // Only buttons and labels carry captions, so every other widget is left alone.
        if (!button && !label)
            continue;
        SCOPED_TRACE((button ? button->text() : label->text()).toStdString());
        EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        if (auto *push = qobject_cast<QPushButton *>(c)) {
            // A push button's size hint has a floor of its own; the caption is what must fit.
            const int iconRoom = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            // The ampersand only marks the mnemonic and is not drawn. For example, a caption 60
            // pixels wide with a 16-pixel icon needs 60 + 20 + 8 = 88 pixels.
            const int needed = push->fontMetrics().horizontalAdvance(QString(push->text()).remove('&')) + iconRoom + 8;
            EXPECT_LE(needed, push->width());
        } else if (button || !label->wordWrap()) {
            EXPECT_LE(c->sizeHint().width(), c->width());
        }
    }
}

// Builds a full demo installation and the main window once per test, so each window opens against
// the same data the module would show.
class Screenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        DemoGenerator demo;
        // Fails the test at once if the demo data cannot be generated, since every count below
        // depends on it.
        ASSERT_TRUE(demo.generate(dir.file("demo"), 1, &error)) << error.toStdString();
        dm = std::make_unique<Tdm>(HostEnvironment::withProgramFolder(dir.file("demo")), dialogs);
        ASSERT_TRUE(dm->create());
        // An accepted launch with a user name, as WindowContext and the main window are given.
        launch.accepted = true;
        launch.userName = QStringLiteral("maria");
        context = std::make_unique<WindowContext>(
            WindowContext{*dm, dialogs, launch, QStringLiteral("1.0.0.0"), ExternalPrograms::Settings::defaults()});
        registerProgramWindows(registry);
        main = std::make_unique<TFrmPrincipalRR2014>(*dm, dialogs, registry, launch);
        main->show();
        // The state is set to normal first, so the resize below gives the main window the screen
        // size used as the backdrop.
        main->setWindowState(Qt::WindowNoState);
        main->resize(ScreenWidth, ScreenHeight);
        // Lets the resize and show take effect before any window is grabbed.
        QApplication::processEvents();
    }

    // The window over the dimmed main window, as the backdrop host shows it.
    void save(QWidget &w, const QString &name)
    {
        // Without the variable nothing is saved, so a normal test run writes no files.
        const QString out = qEnvironmentVariable("SAGRES_SCREENSHOT_DIR");
        if (out.isEmpty())
            return;
        QDir().mkpath(out);
        QPixmap screen = main->grab();
        {
            QPainter p(&screen);
            // Grey at alpha 200 of 255, laid over the whole main window to dim it.
            p.fillRect(screen.rect(), QColor(83, 83, 83, 200));
            const QPixmap window = w.grab();
            // Centres the window. For example, a 600-pixel window on the 1024-pixel backdrop is
            // drawn at x = (1024 - 600) / 2 = 212.
            p.drawPixmap((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2, window);
        }
        EXPECT_TRUE(screen.save(out + "/" + name + ".png")) << name.toStdString();
    }

    // Members are destroyed in reverse order, so main goes before context, registry and dm, and
    // the test folder goes last.
    TestDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tdm> dm;
    LaunchContract::LaunchArguments launch;
    WindowRegistry registry;
    std::unique_ptr<WindowContext> context;
    std::unique_ptr<TFrmPrincipalRR2014> main;
};

} // namespace

TEST_F(Screenshots, RegisterWindowsFitTheScreenWithDemoData)
{
    {
        TFrmAgPolitico w(*context);
        w.show();
        QApplication::processEvents();
        // The demo data yields 11 political agents.
        EXPECT_EQ(w.grid()->model()->rowCount(), 11);
        // Page 1 is laid out and shot before a record is opened.
        w.pages()->setCurrentIndex(1);
        QApplication::processEvents();
        expectUsableLayout(w);
        save(w, "agentes-politicos-lista");
        w.grid()->selectRow(3);
        // Double-clicking row 3 must switch back to page 0 with the agent's name filled in.
        Q_EMIT w.grid()->doubleClicked(w.grid()->model()->index(3, 0));
        QApplication::processEvents();
        EXPECT_EQ(w.pages()->currentIndex(), 0);
        EXPECT_FALSE(w.edNome()->text().isEmpty());
        expectUsableLayout(w);
        save(w, "agentes-politicos-cadastro");
    }
    // Both assignment windows come from factory functions and share one layout check; gestor picks
    // the factory and the file name.
    for (const bool gestor : {true, false}) {
        std::unique_ptr<AssignmentWindow> w(gestor ? AssignmentWindow::TFrmAgPoliticoGestorUnidade(*context)
                                                   : AssignmentWindow::TFrmAgPoliticoOrdenador(*context));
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
    }
    {
        TFrmPesqUnidadeOrc w(*dm, dialogs);
        w.show();
        // A contains-search for "secretaria" must match more than three units.
        w.rbOption(SearchWindow::Option::Contains)->click();
        w.edPesquisa()->setText("secretaria");
        w.btnPesquisar()->click();
        QApplication::processEvents();
        EXPECT_GT(w.grid()->model()->rowCount(), 3);
        expectUsableLayout(w);
        save(w, "pesquisa-unidade-orcamentaria");
    }
    {
        TFrmPesqAgentePublico w(*dm, dialogs);
        w.show();
        w.btnPesquisar()->click();
        QApplication::processEvents();
        EXPECT_EQ(w.grid()->model()->rowCount(), 11);
        expectUsableLayout(w);
        save(w, "pesquisa-agentes-politicos");
    }
    // The register windows may raise no dialog at all; any dialog texts are printed on failure.
    EXPECT_TRUE(dialogs.calls.isEmpty()) << dialogs.texts().join("\n").toStdString();
}

TEST_F(Screenshots, RelationshipWindowsFitTheScreenWithDemoData)
{
    {
        TFSagreEntidade w(*context);
        w.show();
        QApplication::processEvents();
        EXPECT_GE(w.grid()->model()->rowCount(), 5);
        expectUsableLayout(w);
        save(w, "relacionamento-entidades");
    }
    // Receita is expected to list more than 10 rows and Deducao more than 3.
    for (const TFM9::Mode mode : {TFM9::Mode::Receita, TFM9::Mode::Deducao}) {
        TFM9 w(*context, mode);
        w.show();
        QApplication::processEvents();
        EXPECT_GT(w.grid()->model()->rowCount(), mode == TFM9::Mode::Receita ? 10 : 3);
        // Moving the current cell to row 1, column 1 must fill the status label with text starting
        // with the court prefix.
        w.grid()->setCurrentIndex(w.grid()->model()->index(1, 1));
        QApplication::processEvents();
        EXPECT_TRUE(w.lblStatus()->text().startsWith("TCE-PI: "));
        expectUsableLayout(w);
        save(w, mode == TFM9::Mode::Receita ? "relacionamento-receita" : "relacionamento-deducao");
    }
    {
        // The picker is set up by hand with a title, a kind, a preset code and a status line, as
        // it would be when opened from the revenue relation window.
        TFLista picker(*dm, dialogs);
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
        TFrmRelacionarCATEC w(*context);
        w.show();
        QApplication::processEvents();
        EXPECT_GT(w.grid()->model()->rowCount(), 5);
        expectUsableLayout(w);
        save(w, "relacionamento-categorias");
    }
    {
        TFListaCATEC picker(*dm, dialogs);
        picker.setCategory("30", "16");
        picker.setStatus("3.3.90.30.16 - ELEMENTO (30)  MATERIAL DE EXPEDIENTE");
        picker.show();
        QApplication::processEvents();
        // With element 30 and sub-element 16 the picker shows 4 rows, and the preset sub-element
        // comes back as the three-digit 016.
        EXPECT_EQ(picker.grid()->model()->rowCount(), 4);
        EXPECT_EQ(picker.value("SUB").toString(), "016");
        expectUsableLayout(picker);
        save(picker, "lista-categorias");
    }
    // Only the save confirmation is allowed among the dialogs these windows raised.
    for (const auto &c : dialogs.calls)
        EXPECT_TRUE(c.text == "Informações Salvas Com Sucesso!") << c.text.toStdString();
}
