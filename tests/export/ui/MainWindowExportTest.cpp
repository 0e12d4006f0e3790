#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include "ExportTestSupport.h"
#include "data/Connections.h"
#include "ui/WindowTestSupport.h"
#include "app/ui/MainWindow.h"
#include "widgets/WindowRegistry.h"
#include "config/IniFile.h"
#include "export/ui/ExportWindow.h"
#include "app/ui/RegisteredWindows.h"

namespace {

// Termination signals are routed as the program routes them, before any
// thread of the database engine exists (a global environment is set up
// before the first test), so that a test can send one.
struct TerminationRouting : ::testing::Environment {
    void SetUp() override { routeTerminationToMainWindow(); }
};
::testing::Environment *const terminationRouting = ::testing::AddGlobalTestEnvironment(new TerminationRouting);

// Records, with every message, whether the main window stood behind it.
struct WatchingDialogs : ScriptedDialogs {
    QPointer<QWidget> main;
    QStringList seen; // "text|main visible"
    void message(const QString &caption, const QString &text, Icon icon) override
    {
        seen << text + (main && main->isVisible() ? "|visible" : "|hidden");
        ScriptedDialogs::message(caption, text, icon);
    }
};

// A termination signal asks every event loop to end; a loop run here takes
// that request so that nothing of it is left for the next test.
void settleQuitRequest()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// An export window whose writers are silent but for "Orcamento", which calls
// onFirstRow while it walks its first expense card.
QWidget *exportWindow(WindowContext &context, QWidget *parent, std::function<void(ExportRun &)> onFirstRow)
{
    auto *w = new ExportWindow(context, parent);
    w->run().setChecks({});
    for (const QString &name : ExportRun::auxiliaryWriterOrder() + ExportRun::commitmentWriterOrder())
        w->run().registerWriter(name, [](RunContext &) { return false; });
    w->run().registerWriter("Orcamento", [onFirstRow, &run = w->run()](RunContext &r) {
        ElementWriter ew(r, {"Orcamento", "CadastrosAuxiliares", "1. ORCAMENTO"});
        ew.run("SELECT FICHA FROM DESDIS ORDER BY FICHA", [&](const QSqlRecord &row) {
            ew.xml().startElement("Orcamento");
            ew.xml().textElement("ficha", row.value(0).toString());
            ew.xml().endElement();
            if (row.value(0).toInt() == 1)
                onFirstRow(run);
        });
        ew.finish();
        return ew.wroteAnything();
    });
    return w;
}

// The main window hosting the real export window over a small host.
class MainWindowExport : public ::testing::Test, protected ExportHost {
protected:
    MainWindowExport()
        : ExportHost({ClientRow +
                      "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'FUNDO', 2, 101);\n"
                      "INSERT INTO DESDIS (FICHA) VALUES (1);\n"
                      "INSERT INTO DESDIS (FICHA) VALUES (2);\n"
                      "INSERT INTO DESDIS (FICHA) VALUES (3);\n"})
    {
    }

    void SetUp() override { ASSERT_TRUE(opened); }

    LaunchContract::LaunchArguments launch() const
    {
        return LaunchContract::parse({"sagres-rr2014", QLatin1String(LaunchContract::kLaunchMarker), "maria"});
    }

    static void fill(ExportWindow &w, const QString &out)
    {
        w.cbMes()->setCurrentIndex(2);
        w.edCaminho()->setText(out + "/");
        w.applyEntity(2, "FUNDO", 101);
        w.edCpfContador()->setText("111.444.777-35");
        w.edCpfGestor()->setText("529.982.247-25");
    }

    // Opens the export window in main and starts a run of March for entity 2.
    QPointer<ExportWindow> startRun(MainWindow &main)
    {
        watching.main = &main;
        main.show();
        main.gerarArquivos();
        QPointer<ExportWindow> child = qobject_cast<ExportWindow *>(main.child());
        EXPECT_FALSE(child.isNull());
        if (child) {
            fill(*child, out);
            child->setErrorLogPercent(100);
            child->btnGerar()->click();
        }
        return child;
    }

    // After a run stopped by closing: the export window closes once its run
    // has stopped, then the main window; the divider position was kept.
    void expectClosedAfterTheRun(MainWindow &main, const QPointer<ExportWindow> &child)
    {
        EXPECT_EQ(watching.seen, QStringList{"Operação Cancelada pelo Usuário!|visible"});
        EXPECT_TRUE(filesUnder(out).isEmpty()) << filesUnder(out).join(",").toStdString();
        EXPECT_TRUE(waitFor([&] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return child.isNull() && !main.isVisible();
        }));
        EXPECT_EQ(IniFile::read(host.baseFolder + "ARQ2014/TCERRPARAM.ini", "PCERR", "PNLERRO"), "100");
    }

    WatchingDialogs watching;
};

} // namespace

// On a 1024 x 768 screen (less a task bar and the title bar) the main window
// fits with the export window embedded, and "Gerar Arquivos" and "Cancelar"
// can be scrolled into view.
TEST_F(MainWindowExport, ExportWindowIsUsableOnA1024x768Screen)
{
    WindowRegistry registry;
    registerProgramWindows(registry);
    MainWindow main(*dm, dialogs, registry, launch());
    main.show();
    main.setWindowState(Qt::WindowNoState);
    // 768 less a 40-pixel task bar and a 30-pixel title bar.
    const QSize room(1024, 698);
    main.resize(room);
    main.gerarArquivos();
    auto *child = qobject_cast<ExportWindow *>(main.child());
    ASSERT_NE(child, nullptr);
    QApplication::processEvents();

    EXPECT_LE(main.minimumSizeHint().width(), room.width());
    EXPECT_LE(main.minimumSizeHint().height(), room.height());
    EXPECT_EQ(main.size(), room);
    EXPECT_EQ(child->size(), QSize(822, 686));

    const QRect window = main.rect();
    for (QPushButton *button : {child->btnGerar(), child->btnCancelar()}) {
        SCOPED_TRACE(button->text().toStdString());
        main.childArea()->ensureWidgetVisible(button);
        QApplication::processEvents();
        const QRect shown(button->mapTo(&main, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window.contains(shown)) << shown.y() << " " << shown.height();
        const QRect viewport(main.childArea()->viewport()->mapTo(&main, QPoint(0, 0)),
                             main.childArea()->viewport()->size());
        EXPECT_TRUE(viewport.contains(shown));
        EXPECT_FALSE(button->visibleRegion().isEmpty());
    }
    // The window is taller than the room: it scrolls, it does not push the
    // main window past the screen.
    EXPECT_GT(main.childArea()->verticalScrollBar()->maximum(), 0);

    saveScreenshot(main.grab(), "export-window-1024x768");

    // On a wide screen the export window stands in the middle, without scroll bars.
    main.resize(1600, 1000);
    QApplication::processEvents();
    EXPECT_EQ(main.childArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(main.childArea()->horizontalScrollBar()->maximum(), 0);
    const QPoint at = child->mapTo(&main, QPoint(0, 0));
    EXPECT_NEAR(at.x() + child->width() / 2, (193 + main.width()) / 2, 2);
}

// Closing the main window during a run asks the run to stop first, as closing
// the export window does: no file goes under its final name, the result box
// shows with the window behind it, the divider position is kept, and the
// window closes once the run has stopped.
TEST_F(MainWindowExport, ClosingTheMainWindowDuringARunStopsItFirst)
{
    QPointer<MainWindow> mainPtr;
    WindowRegistry registry;
    registry.registerEmbedded(Commands::GerarArquivos, [&mainPtr](WindowContext &context, QWidget *parent) {
        // The user closes the main window while the rows are walked.
        return exportWindow(context, parent, [&mainPtr](ExportRun &) {
            QMetaObject::invokeMethod(mainPtr.data(), &QWidget::close, Qt::QueuedConnection);
        });
    });
    MainWindow main(*dm, watching, registry, launch());
    mainPtr = &main;
    const QPointer<ExportWindow> child = startRun(main);
    expectClosedAfterTheRun(main, child);
}

// SIGTERM during a run stops it the way "Cancelar" does and closes the
// windows as the close button would; the program then ends. (The test
// program routes the signals as the program does, see main.cpp.)
TEST_F(MainWindowExport, SigtermDuringARunStopsItAndEndsTheProgram)
{
    WindowRegistry registry;
    registry.registerEmbedded(Commands::GerarArquivos, [](WindowContext &context, QWidget *parent) {
        return exportWindow(context, parent, [](ExportRun &r) {
            ::kill(::getpid(), SIGTERM);
            // The signal thread hands the signal over to the window's thread,
            // which asks this run to stop.
            EXPECT_TRUE(waitFor([&r] { return r.stopRequested() || r.state().stopping; }));
        });
    });
    MainWindow main(*dm, watching, registry, launch());
    const QPointer<ExportWindow> child = startRun(main);
    expectClosedAfterTheRun(main, child);
    settleQuitRequest();
}

// SIGTERM while the run waits on a row another connection holds: the
// statement is cancelled on the server, the run stops at once and the
// windows close, with no file written and nothing changed.
TEST_F(MainWindowExport, SigtermStopsARunWaitingOnALock)
{
    WindowRegistry registry;
    registry.registerEmbedded(Commands::GerarArquivos, [](WindowContext &context, QWidget *parent) {
        return exportWindow(context, parent, [](ExportRun &r) {
            // The signal comes while the next statement waits on the lock.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QTimer::singleShot(500, [] { ::kill(::getpid(), SIGTERM); }); },
                Qt::QueuedConnection);
            r.execute("UPDATE DESDIS SET DT_INSERIR = '2014-03-31'");
        });
    });
    MainWindow main(*dm, watching, registry, launch());
    // The main window's start-up statements change DESDIS too: the row is
    // taken once they are done.
    main.show();
    Connections::Scoped holder("sigterm-lock", host.hostDb, DbSettings::fromEnvironment());
    ASSERT_TRUE(holder.isOpen());
    ASSERT_TRUE(holder.db().transaction());
    QSqlQuery lock(holder.db());
    ASSERT_TRUE(lock.exec("UPDATE DESDIS SET DT_INSERIR = '2014-12-01' WHERE FICHA = 2"));
    QElapsedTimer clock;
    clock.start();
    const QPointer<ExportWindow> child = startRun(main);
    // Half a second to the signal; the lock's limit of 30 s would come far later.
    EXPECT_LT(clock.elapsed(), 5000);
    expectClosedAfterTheRun(main, child);
    ASSERT_TRUE(holder.db().rollback());
    EXPECT_EQ(tableRows(*dm, "SELECT FICHA, DT_INSERIR FROM DESDIS ORDER BY FICHA"), QStringList({"1|", "2|", "3|"}));
    settleQuitRequest();
}

// SIGTERM while a modal window waits for the user: its loop ends as well, so
// that nothing waits for a click that will never come.
TEST_F(MainWindowExport, SigtermEndsAModalLoop)
{
    WindowRegistry registry;
    MainWindow main(*dm, watching, registry, launch());
    main.show();
    QDialog modal(&main);
    QTimer::singleShot(50, [] { ::kill(::getpid(), SIGTERM); });
    // A loop the signal did not end is ended here, with another result.
    QTimer::singleShot(10000, &modal, [&modal] { modal.done(99); });
    EXPECT_NE(modal.exec(), 99);
    EXPECT_TRUE(waitFor([&] { return !main.isVisible(); }));
    settleQuitRequest();
}
