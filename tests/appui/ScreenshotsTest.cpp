/*
 * Builds a host with a client and five entities and opens the main window, the entity search, the
 * folder chooser and the wait window. It checks that the command panel's captions fit their
 * buttons. Only when SAGRES_SCREENSHOT_DIR is set does it save a PNG of each window, of both
 * menus, and of the search over the dimmed main window.
 */
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/ui/TFrmPesquisaEmpresa.h"
#include "app/ui/TFrmPrincipalRR2014.h"
#include "app/ui/Tfrmaguarde.h"
#include "app/ui/TfrmOpenDiretorio.h"
#include "data/Tdm.h"

// Checks that the panel's captions fit their buttons, and writes the
// screenshots of the main window and of the shared dialogs to the folder
// named by SAGRES_SCREENSHOT_DIR when it is set.
TEST(Screenshots, PanelCaptionsFitAndWindowsRender)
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
    Tdm dm(host.env, dialogs);
    ASSERT_TRUE(dm.create());
    WindowRegistry registry;
    // The registry holds just one window, an empty QWidget under GerarArquivos.
    registry.registerEmbedded(Commands::GerarArquivos, [](WindowContext &, QWidget *p) { return new QWidget(p); });
    TFrmPrincipalRR2014 main(dm, dialogs, registry,
                             LaunchContract::parse({"x", QLatin1String(LaunchContract::kLaunchMarker), "maria"}));
    main.show();
    // The test screen is 800 pixels wide, which maximizes the window; the
    // screenshot shows it at a common desktop size instead.
    main.setWindowState(Qt::WindowNoState);
    main.resize(1280, 800);
    QApplication::processEvents();

    // Only buttons with the panelButton property set are checked; any other push button in the
    // panel is skipped.
    for (QPushButton *b : main.commandPanel()->findChildren<QPushButton *>()) {
        if (!b->property("panelButton").toBool())
            continue;
        SCOPED_TRACE(b->text().toStdString());
        const QFontMetrics fm(b->font());
        // A caption may span lines: width is checked against its widest trimmed line, height
        // against the line count.
        const QStringList lines = b->text().split('\n');
        int widest = 0;
        for (const QString &line : lines)
            widest = qMax(widest, fm.horizontalAdvance(line.trimmed()));
        // For example, a 150 px line beside a 32 px icon needs a button at least 202 px wide.
        EXPECT_LE(widest + b->iconSize().width() + 20, b->width());
        EXPECT_GE(b->height(), lines.size() * fm.height());
        // A font sized in pixels has a pointSizeF of -1, so its pixels count as 0.75 pt each: 12
        // px gives 9 pt, above the 8 pt floor.
        EXPECT_GE(b->font().pointSizeF() > 0 ? b->font().pointSizeF() : b->font().pixelSize() * 0.75, 8.0);
    }

    TFrmPesquisaEmpresa search(dm);
    search.show();
    TfrmOpenDiretorio chooser(dialogs);
    chooser.show();
    chooser.selectFolder(QDir::homePath());
    Tfrmaguarde wait;
    wait.show();
    // One event pass lets the three windows show before the grid is required to list the five
    // inserted entities.
    QApplication::processEvents();
    EXPECT_EQ(search.grid()->model()->rowCount(), 5);

    // Without the variable, the checks above are the whole test and nothing is written.
    const QString out = qEnvironmentVariable("SAGRES_SCREENSHOT_DIR");
    if (out.isEmpty())
        return;
    QDir().mkpath(out);
    // Each picture goes to <folder>/<name>.png; a failed save fails the test and names the
    // picture.
    const auto save = [&](const QPixmap &pix, const QString &name) {
        EXPECT_TRUE(pix.save(out + "/" + name + ".png")) << name.toStdString();
    };
    save(main.grab(), "main-window");
    QMenu *util = main.utilitariosMenu();
    // The menu is popped at the top-left corner and events are processed so it is on screen when
    // grabbed; it is hidden again before the next one.
    util->popup(QPoint(0, 0));
    QApplication::processEvents();
    save(util->grab(), "menu-utilitarios");
    util->hide();
    QMenu *rel = main.relacionamentosMenu();
    rel->popup(QPoint(0, 0));
    QApplication::processEvents();
    save(rel->grab(), "menu-relacionamentos");
    rel->hide();
    save(search.grab(), "entity-search");
    save(chooser.grab(), "folder-chooser");
    save(wait.grab(), "wait-window");

    // The backdrop host: the entity search over the dimmed main window.
    QPixmap composed = main.grab();
    {
        // The painter sits in its own block so it is finished with the pixmap before the pixmap is
        // saved.
        QPainter p(&composed);
        // Grey at alpha 200 of 255, about 78%, dims the whole main window.
        p.fillRect(composed.rect(), QColor(83, 83, 83, 200));
        const QPixmap dialog = search.grab();
        // Centred: a 600x400 search over a 1280x800 backdrop lands at (340, 200).
        p.drawPixmap((composed.width() - dialog.width()) / 2, (composed.height() - dialog.height()) / 2, dialog);
    }
    save(composed, "backdrop-entity-search");
}
