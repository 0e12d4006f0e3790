/*
 * Starts the module. A lone --help or --version is answered on standard output before any display
 * or database is touched. Every other start installs the termination route, sets up the Qt
 * application, and opens the database through HostDatabase. It then registers the program's
 * windows and builds the main window from the parsed launch arguments. The program ends with 1
 * when the database cannot be created or the launch is refused; otherwise it runs the event loop.
 */
#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "widgets/ApplicationSetup.h"
#include "widgets/GuiDialogs.h"
#include "app/ui/MainWindow.h"
#include "widgets/WindowRegistry.h"
#include "config/HostEnvironment.h"
#include "config/LaunchContract.h"
#include "data/HostDatabase.h"
#include "app/ui/RegisteredWindows.h"

namespace {

// printf format; both %s are the launch marker.
const char *const Usage = "Usage: sagres-rr2014 %s USUÁRIO\n"
                          "Módulo TCE-RR [SAGRES 2014] do sistema ZELT: gera os arquivos mensais do SAGRES\n"
                          "e mantém os relacionamentos e cadastros que eles pedem.\n"
                          "\n"
                          "O sistema ZELT inicia o módulo com o marcador %s e o nome do usuário\n"
                          "conectado; iniciado de outra forma, o módulo avisa e termina.\n"
                          "\n"
                          "Options:\n"
                          "  --help     mostra esta ajuda\n"
                          "  --version  mostra a versão do programa\n"
                          "\n"
                          "Ambiente:\n"
                          "  SAGRES_PROGRAM_DIR  pasta do sistema ZELT, com o ZELT.INI (padrão: a pasta do programa)\n"
                          "  SAGRES_DB_USER, SAGRES_DB_PASSWORD  usuário e senha do banco de dados\n"
                          "  SAGRES_HELP_URL     endereço do Arquivo de Help\n"
                          "  SAGRES_MIRLAN_URL   endereço de download do Mirlan\n";

// --help and --version are answered before anything needs a display or the
// database; any other start goes through the launch contract.
bool answeredInformationRequest(int argc, char **argv)
{
    // The normal launch passes the marker and the user name (argc 3), so only a single argument
    // can be an information request; any other count falls through to the launch contract.
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("sagres-rr2014 %s\n", qPrintable(LaunchContract::programVersion()));
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        // Usage holds two %s, both filled with the same marker.
        std::printf(Usage, LaunchContract::kLaunchMarker, LaunchContract::kLaunchMarker);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (answeredInformationRequest(argc, argv))
        return 0;
    // Installed before QApplication exists, so a signal arriving now ends the process at once with
    // code 1.
    routeTerminationToMainWindow();
    QApplication app(argc, argv);
    prepareWindowApplication(app);
    QApplication::setApplicationName(LaunchContract::processTitle());
    QApplication::setApplicationVersion(LaunchContract::programVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("sagres-rr2014"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/sagres-rr2014.png")));

    GuiDialogs dialogs;
    HostDatabase dm(HostEnvironment::fromSystem(), dialogs);
    // When the database cannot be created, no window is built and the program ends with 1.
    if (!dm.create())
        return 1;

    WindowRegistry registry;
    registerProgramWindows(registry);
    MainWindow window(dm, dialogs, registry, LaunchContract::parse(QApplication::arguments()));
    // The constructor sets refused when the launch marker was missing, after it has already shown
    // the warning.
    if (window.refused())
        return 1;
    // The dialogs get the window as parent only now, so the refusal warning shown during
    // construction had no parent.
    dialogs.setParent(&window);
    window.showMaximized();
    // SAGRES_SCREENSHOT=<file.png>: save the started window and leave (a
    // developer's check of the start on a real installation).
    const QString screenshot = qEnvironmentVariable("SAGRES_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        // The 300 ms delay lets the maximized window lay out and paint before it is grabbed.
        // Capturing window by reference holds because app.exec() below runs while window still
        // lives.
        QTimer::singleShot(300, &window, [&window, screenshot] {
            window.grab().save(screenshot);
            QApplication::quit();
        });
    }
    return app.exec();
}
