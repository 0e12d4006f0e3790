#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ui/WindowTestSupport.h"
#include "widgets/EntitySearchWindow.h"
#include "app/ui/MainWindow.h"
#include "widgets/WaitDialog.h"
#include "widgets/FolderChooserDialog.h"
#include "data/HostDatabase.h"
#include "app/ui/RegisteredWindows.h"

// The main window and the shared dialogs on the smallest screen the module
// meets, with a municipality of five entities: every button and label inside
// its window with its whole caption, the menus within the screen. The
// pictures are written when SAGRES_SCREENSHOT_DIR names a folder.
TEST(Screenshots, MainWindowAndSharedDialogsFitTheSmallScreen)
{
    TestDir dir;
    TestHost host(dir, "2014", false);
    TestDatabase::exec(
        host.hostDb,
        "INSERT INTO CADCLI (MEXER, CLNT1) VALUES ('2014', 'PREFEITURA MUNICIPAL DE BOA VISTA');\n"
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA MUNICIPAL DE BOA VISTA', 1, "
        "10101);\n"
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'CAMARA MUNICIPAL DE BOA VISTA', 2, "
        "10102);\n"
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (3, 'FUNDO MUNICIPAL DE SAUDE', 1, 10103);\n"
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (4, 'FUNDO MUNICIPAL DE EDUCACAO', 1, 10104);\n"
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (5, 'INSTITUTO DE PREVIDENCIA', 2, 10105);");
    ScriptedDialogs dialogs;
    HostDatabase dm(host.env, dialogs);
    ASSERT_TRUE(dm.create());
    // The program's own windows, so that the picture shows what a user sees.
    WindowRegistry registry;
    registerProgramWindows(registry);
    MainWindow main(dm, dialogs, registry,
                             LaunchContract::parse({"x", QLatin1String(LaunchContract::kLaunchMarker), "maria"}));
    main.show();
    // The test screen is 800 pixels wide, which maximizes the window; it is
    // checked in the room the small screen leaves it instead.
    main.setWindowState(Qt::WindowNoState);
    const QSize room(SmallScreen.width(), SmallScreen.height() - TaskBarHeight - TitleBarHeight);
    main.resize(room);
    QApplication::processEvents();
    ASSERT_EQ(main.size(), room);
    expectUsableLayout(main);

    // The command panel's captions, one or two lines, stay readable.
    for (QPushButton *b : main.commandPanel()->findChildren<QPushButton *>()) {
        if (!b->property("panelButton").toBool())
            continue;
        SCOPED_TRACE(b->text().toStdString());
        const QFontMetrics fm(b->font());
        EXPECT_GE(b->height(), b->text().split('\n').size() * fm.height());
        EXPECT_GE(b->font().pointSizeF() > 0 ? b->font().pointSizeF() : b->font().pixelSize() * 0.75, 8.0);
    }
    saveScreenshot(main.grab(), "main-window");

    for (QMenu *menu : {main.utilitariosMenu(), main.relacionamentosMenu()}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        menu->popup(QPoint(0, 0));
        QApplication::processEvents();
        EXPECT_LE(menu->width(), SmallScreen.width());
        EXPECT_LE(menu->height(), SmallScreen.height() - TaskBarHeight);
        for (QAction *a : menu->actions())
            EXPECT_LE(menu->fontMetrics().horizontalAdvance(QString(a->text()).remove('&')), menu->width())
                << a->text().toStdString();
        saveScreenshot(menu->grab(), menu == main.utilitariosMenu() ? "menu-utilitarios" : "menu-relacionamentos");
        menu->hide();
    }

    EntitySearchWindow search(dm);
    search.show();
    FolderChooserDialog chooser(dialogs);
    chooser.show();
    chooser.selectFolder(QDir::homePath());
    WaitDialog wait;
    wait.show();
    QApplication::processEvents();
    EXPECT_EQ(search.grid()->model()->rowCount(), 5);
    expectUsableLayout(search);
    expectUsableLayout(chooser);
    expectUsableLayout(wait);
    saveScreenshot(search.grab(), "entity-search");
    saveScreenshot(chooser.grab(), "folder-chooser");
    saveScreenshot(wait.grab(), "wait-window");
    // The backdrop host: the entity search over the dimmed main window.
    saveScreenshot(overBackdrop(main, search), "backdrop-entity-search");
}
