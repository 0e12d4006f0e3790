/*
 * Runs MainWindow against a test host database. It covers the refusal without the launch marker,
 * the status bar and start-up statements on first show, and enabling commands from the registry.
 * It also covers modal windows over a backdrop and their destruction, the single embedded child
 * with Sair and Esc, external openers, and openRecord navigation into the category window.
 * ScriptedDialogs records each dialog call instead of showing it. Each test registers its
 * factories before building the window, whose buttons already reflect the registry right after
 * construction.
 */
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "widgets/BackdropHost.h"
#include "app/ui/MainWindow.h"
#include "app/ui/RegisteredWindows.h"
#include "relations/ui/CategoryRelationsWindow.h"
#include "relations/ui/RelationGrid.h"
#include "relations/CategoryRelations.h"
#include "config/LaunchContract.h"
#include "data/Sql.h"
#include "data/HostDatabase.h"

namespace {

LaunchContract::LaunchArguments launchAs(const QString &user)
{
    // Accepted arguments for user: a program name, the marker, then the user.
    return LaunchContract::parse({"sagres-rr2014", QLatin1String(LaunchContract::kLaunchMarker), user});
}

QStringList entries(const QMenu *menu)
{
    // Flattens a menu for comparison: separators become "-" and disabled actions get " [off]",
    // e.g. {"A", "-", "B [off]"}.
    QStringList r;
    for (QAction *a : menu->actions())
        r << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " [off]"));
    return r;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<TestHost>(dir, "2014", false);
        // The CADCLI row feeds the year and entity panels; the DESDIS row has BALCO_TCE set and
        // COD_TCE empty, which the start-up statements change.
        TestDatabase::exec(host->hostDb,
                           "INSERT INTO CADCLI (MEXER, CLNT1) VALUES ('2014', 'PREFEITURA MUNICIPAL DE BOA VISTA');\n"
                           "INSERT INTO DESDIS (FICHA, BALCO_TCE) VALUES (1, '3.3.90.30');");
        dm = std::make_unique<HostDatabase>(host->env, dialogs);
        // ASSERT in SetUp stops the test if the database cannot be created.
        ASSERT_TRUE(dm->create());
    }

    QString desdis()
    {
        Sql::Query q(dm->connection());
        EXPECT_TRUE(q.exec("SELECT COD_TCE, BALCO_TCE FROM DESDIS"));
        return q.next() ? q.value(0).toString() + "|" + q.value(1).toString() : QString();
    }

    // Declaration order matters: dm holds references to host's environment and to dialogs, and
    // members are destroyed in reverse, so dm goes first.
    TestDir dir;
    std::unique_ptr<TestHost> host;
    ScriptedDialogs dialogs;
    std::unique_ptr<HostDatabase> dm;
    WindowRegistry registry;
};

} // namespace

TEST(SideMargins, CentreStays1024Wide)
{
    // Margins are half the width beyond 1024, rounded down: 1366 gives (1366 - 1024) / 2 = 171,
    // and 1024 or less gives 0.
    const QList<std::pair<int, int>> cases = {{800, 0},  {1000, 0},   {1023, 0},   {1024, 0},
                                              {1026, 1}, {1280, 128}, {1366, 171}, {1920, 448}};
    for (const auto &[width, margin] : cases)
        EXPECT_EQ(sideMarginWidth(width), margin) << width;
}

TEST_F(MainWindowTest, RefusesAStartWithoutTheMarker)
{
    // Without the marker the window shows the refusal message, then ends the program, and the user
    // panel keeps an empty user.
    MainWindow w(*dm, dialogs, registry, LaunchContract::parse({"sagres-rr2014"}));
    EXPECT_TRUE(w.refused());
    ASSERT_EQ(dialogs.calls.size(), 2);
    EXPECT_EQ(dialogs.calls[0].kind, "message");
    EXPECT_EQ(dialogs.calls[0].text, LaunchContract::refusalMessage());
    EXPECT_EQ(dialogs.calls[1].kind, "end");
    EXPECT_TRUE(dialogs.ended);
    EXPECT_EQ(w.statusPanel(4)->text(), "Usuário: ");
}

TEST_F(MainWindowTest, FirstShowFillsTheStatusBarAndRunsTheStartUpStatements)
{
    MainWindow w(*dm, dialogs, registry, launchAs("maria"));
    EXPECT_FALSE(w.refused());
    EXPECT_EQ(w.windowTitle(), "Tribunal de Contas do Estado de Roraima");
    // Before the first show the button still has its plain caption; after show it gets the
    // two-line text checked below.
    EXPECT_EQ(w.panelButton("btnEntidades")->text(), "Entidades para o Sagres");
    // The start-up statements run on the first show, not at construction: the value moves from
    // BALCO_TCE to COD_TCE.
    EXPECT_EQ(desdis(), "|3.3.90.30");
    w.show();
    EXPECT_EQ(desdis(), "3.3.90.30|");
    EXPECT_TRUE(dialogs.calls.isEmpty());

    const QStringList texts{"2014", "PREFEITURA MUNICIPAL DE BOA VISTA", "Versão : " + LaunchContract::programVersion(),
                            "Usuário: maria"};
    // Only the first three panels have a fixed width; the user panel's width is not checked.
    const int widths[] = {108, 360, 110};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.statusPanel(i + 1)->text(), texts[i]);
        EXPECT_TRUE(w.statusPanel(i + 1)->alignment() & Qt::AlignHCenter);
        if (i < 3) {
            EXPECT_EQ(w.statusPanel(i + 1)->width(), widths[i]);
        }
    }
    EXPECT_EQ(w.commandPanel()->width(), 193);
    EXPECT_EQ(w.panelButton("btnGerarArquivos")->text(), " Gerar Arquivos          ");
    EXPECT_EQ(w.panelButton("btnGerarArquivos")->toolTip(), "Gerar Arquivos para o SAGRES");
    EXPECT_EQ(w.panelButton("btnEntidades")->text(), "Relacionamento das\nEntidades (UG./UO.)");
    EXPECT_EQ(w.panelButton("btnGestores")->text(), "Gestores por \nUnidade Orçamentária");
    EXPECT_EQ(w.panelButton("btnOrdenadores")->text(), "Ordenadores por \nUnidade Orçamentária");
    // Pins the default locale's short date format to day/month/four-digit year for this
    // environment.
    EXPECT_EQ(QLocale().toString(QDate(2014, 3, 7), QLocale::ShortFormat), "07/03/2014");

    // 1300 gives (1300 - 1024) / 2 = 138; 900 stays at 0.
    for (const auto &[width, margin] : QList<std::pair<int, int>>{{1024, 0}, {900, 0}, {1300, 138}}) {
        w.resize(width, 700);
        // Lets the resize reach the window so the margins are recomputed.
        QApplication::processEvents();
        EXPECT_EQ(w.leftMargin()->width(), margin) << width;
        EXPECT_EQ(w.rightMargin()->width(), margin) << width;
    }
}

TEST_F(MainWindowTest, UnregisteredCommandsAreDisabled)
{
    // Only these two commands get factories; btnRelacionamentos and btnUtilitarios stay enabled
    // because they open menus, while btnGerarArquivos, btnEntidades and btnGestores have nothing
    // registered.
    registry.registerModal(Commands::AgPolitico, [](WindowContext &, QWidget *p) { return new QDialog(p); });
    registry.registerModal(Commands::ReceitaDeducao, [](WindowContext &, QWidget *p) { return new QDialog(p); });
    MainWindow w(*dm, dialogs, registry, launchAs("maria"));
    EXPECT_FALSE(w.panelButton("btnGerarArquivos")->isEnabled());
    EXPECT_FALSE(w.panelButton("btnEntidades")->isEnabled());
    EXPECT_TRUE(w.panelButton("btnAgentes")->isEnabled());
    EXPECT_FALSE(w.panelButton("btnGestores")->isEnabled());
    EXPECT_TRUE(w.panelButton("btnRelacionamentos")->isEnabled());
    EXPECT_TRUE(w.panelButton("btnUtilitarios")->isEnabled());

    EXPECT_EQ(entries(w.relacionamentosMenu()),
              (QStringList{"Relacionamento Receita Orçamentária [off]", "-", "Relacionamento das Receitas de Dedução",
                           "-", "Relacionamento das Categorias Econômicas [off]"}));
    // The duplicate-register tool and the collector submenu are enabled without any factory.
    EXPECT_EQ(entries(w.utilitariosMenu()),
              (QStringList{"Acertar Referência de Envio do Fornecedor [off]",
                           "Acertar Referência de Envio das Contas Correntes [off]",
                           "Acertar Referência de Envio, (Unidade, Programa e Ação) [off]",
                           "Acerta Cadastros Duplicador  (Fornecedores)", "Coletor do SAGRES"}));
    QMenu *collector = w.utilitariosMenu()->actions().last()->menu();
    ASSERT_NE(collector, nullptr);
    // Opening the collector is enabled, but its path command is off because CaminhoColetor has no
    // factory.
    EXPECT_EQ(entries(collector), (QStringList{"Abrir Coletor do SAGRES", "Caminho do Coletor do SAGRES [off]"}));
}

TEST_F(MainWindowTest, ModalWindowsOpenOverABackdropAndAreDestroyed)
{
    struct Opened {
        QPointer<QDialog> dialog;
        bool overBackdrop = false;
    };
    QList<Opened> opened;
    // Closes with OK once on the screen, noting whether a backdrop is up.
    class AutoOk : public QDialog {
    public:
        // The zero timer runs done(1) inside the dialog's own event loop after it shows, noting at
        // that moment whether backdrop slot 1 is filled.
        AutoOk(QWidget *parent, bool *overBackdrop) : QDialog(parent), m_over(overBackdrop) {}

    protected:
        void showEvent(QShowEvent *e) override
        {
            QDialog::showEvent(e);
            QTimer::singleShot(0, this, [this] {
                *m_over = backdropInSlot(1) != nullptr;
                done(1);
            });
        }

    private:
        bool *m_over;
    };
    const auto factory = [&opened](WindowContext &ctx, QWidget *parent) -> QDialog * {
        EXPECT_EQ(ctx.launch.userName, "maria");
        // Reserving keeps the earlier entries in place as later ones are appended, so the
        // overBackdrop pointer handed to the first dialog stays valid.
        opened.reserve(4);
        opened << Opened{};
        auto *d = new AutoOk(parent, &opened.last().overBackdrop);
        opened.last().dialog = d;
        return d;
    };
    registry.registerModal(Commands::AgPolitico, factory);
    registry.registerModal(Commands::ReceitaOrcamentaria, factory);
    MainWindow w(*dm, dialogs, registry, launchAs("maria"));
    // Opening is synchronous: when click returns, the dialog has shown, closed itself and been
    // destroyed.
    w.panelButton("btnAgentes")->click();
    w.relacionamentosMenu()->actions().first()->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].overBackdrop);
    EXPECT_FALSE(opened[1].overBackdrop); // the revenue relationship opens without a backdrop
    // Null QPointers prove the main window deleted both dialogs after use.
    EXPECT_TRUE(opened[0].dialog.isNull());
    EXPECT_TRUE(opened[1].dialog.isNull());
}

TEST_F(MainWindowTest, OneEmbeddedChildSairAndEsc)
{
    int created = 0;
    registry.registerEmbedded(Commands::GerarArquivos, [&created](WindowContext &, QWidget *parent) {
        // Numbering each creation shows whether a fresh child was built.
        auto *child = new QLabel(QString("export %1").arg(++created), parent);
        return child;
    });
    MainWindow w(*dm, dialogs, registry, launchAs("maria"));
    w.show();
    EXPECT_TRUE(w.backgroundPanel()->isVisible());

    w.panelButton("btnGerarArquivos")->click();
    QPointer<QWidget> first = w.child();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(w.backgroundPanel()->isVisible());

    // The earlier child is already gone when gerarArquivos returns.
    w.gerarArquivos(); // closes the open one and opens a fresh one
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(w.child(), nullptr);
    EXPECT_EQ(qobject_cast<QLabel *>(w.child())->text(), "export 2");

    // Esc inside the child does not end the program.
    w.child()->setFocusPolicy(Qt::StrongFocus);
    w.child()->setFocus();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc goes to the main window while the child holds focus.
    QApplication::sendEvent(&w, &esc);
    EXPECT_TRUE(w.isVisible());

    // The child closing by itself brings the background back.
    w.child()->close();
    // Flushes the pending deferred deletion so the main window sees the child gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.child(), nullptr);
    EXPECT_TRUE(w.backgroundPanel()->isVisible());

    w.gerarArquivos();
    // With a child open, Sair closes only the child; with none, it closes the window.
    w.findChild<QPushButton *>("btnSair")->click(); // closes the child only
    EXPECT_EQ(w.child(), nullptr);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.backgroundPanel()->isVisible());
    w.findChild<QPushButton *>("btnSair")->click(); // no child: ends
    EXPECT_FALSE(w.isVisible());

    w.show();
    w.setFocus();
    // With no child, Esc closes the main window.
    QApplication::sendEvent(&w, &esc);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, CollectorRepairToolAndHelp)
{
    MainWindow w(*dm, dialogs, registry, launchAs("maria"));
    QStringList opened;
    // The openers record each request instead of launching anything, and report success.
    w.setFileOpener([&](const QString &f) {
        opened << f;
        return true;
    });
    w.setUrlOpener([&](const QUrl &u) {
        opened << u.toString();
        return true;
    });

    w.findChild<QPushButton *>("btnArquivoHelp")->click();
    // The help button passes the help URL from the environment's settings to the URL opener.
    EXPECT_EQ(opened, QStringList{ExternalPrograms::Settings::fromEnvironment().helpUrl});

    // Both fail before reaching an opener, each with a warning dialog, so only the help request
    // was recorded.
    w.abrirColetor();              // no INI, no default file on this machine
    w.acertaCadastrosDuplicados(); // no Mirlan.exe in the program folder
    ASSERT_EQ(dialogs.calls.size(), 2);
    EXPECT_EQ(dialogs.calls[0].caption, "ATENÇÃO");
    EXPECT_TRUE(dialogs.calls[0].text.startsWith("O arquivo C:\\ValidadorSagres2014\\ValidadorSagres.bat não"));
    EXPECT_EQ(dialogs.calls[1].caption, "Atenção");
    EXPECT_TRUE(dialogs.calls[1].text.contains("Mirlan.exe"));
    EXPECT_EQ(opened.size(), 1);
}

// A finding of the export opens the module's window where its record is
// fixed, on that record; a record no window of the module fixes opens nothing.
TEST(MainWindowRecords, ACategoryFindingOpensTheCategoryWindowOnIt)
{
    TestDir dir;
    TestHost host(dir, "2014", false);
    QString rows = "INSERT INTO CADCLI (MEXER, CLNT1) VALUES ('2014', 'PREFEITURA');\n";
    for (int i = 1; i <= 3; ++i)
        rows += QString("INSERT INTO TABCATEC (CATEC, ELEMENTO, NOME) VALUES ('3.3.90.3%1', '3%1', 'CATEGORIA %1');\n"
                        "INSERT INTO DESDIS (FICHA, EXTRA) VALUES (%1, 'N');\n"
                        "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CATEC) VALUES (%1, '%1', %1, '3.3.90.3%1');\n")
                    .arg(i);
    TestDatabase::exec(host.hostDb, rows);
    ScriptedDialogs dialogs;
    HostDatabase dm(host.env, dialogs);
    ASSERT_TRUE(dm.create());
    WindowRegistry registry;
    registerProgramWindows(registry);
    MainWindow main(dm, dialogs, registry,
                    LaunchContract::parse({"x", QLatin1String(LaunchContract::kLaunchMarker), "maria"}));
    main.show();

    QString shownOn;
    // Runs inside the modal loop openRecord starts: it reads the current category and grid row of
    // the category window, then rejects it to return.
    QTimer::singleShot(0, [&shownOn] {
        auto *w = qobject_cast<CategoryRelationsWindow *>(QApplication::activeModalWidget());
        if (!w)
            return;
        shownOn = w->editor().rows().value("CATEC").toString();
        const QModelIndex current = w->grid()->currentIndex();
        shownOn += QString(" row %1").arg(current.row());
        w->reject();
    });
    ASSERT_TRUE(main.context().openRecord);
    EXPECT_TRUE(main.context().openRecord("TABCATEC", "3.3.90.32"));
    // The second of the three categories, at 0-based row 1.
    EXPECT_EQ(shownOn, "3.3.90.32 row 1");
    // focusKey is empty again once the opened window has closed.
    EXPECT_TRUE(main.context().focusKey.isEmpty());
    // No window of the module fixes DESPES, so nothing opens.
    EXPECT_FALSE(main.context().openRecord("DESPES", "14"));
}
