#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

#include "app/ui/GuiDialogs.h"
#include "app/ui/TFrmPrincipalRR2014.h"
#include "app/ui/WindowRegistry.h"
#include "config/HostEnvironment.h"
#include "config/LaunchContract.h"
#include "data/Tdm.h"

namespace {

// The program's folder holds ZELT.INI; SAGRES_PROGRAM_DIR points the program
// at another installation (the demo folder).
HostEnvironment hostEnvironment()
{
    const QString folder = qEnvironmentVariable("SAGRES_PROGRAM_DIR");
    return folder.isEmpty() ? HostEnvironment::fromSystem() : HostEnvironment::withProgramFolder(folder);
}

} // namespace

int main(int argc, char **argv)
{
    routeTerminationToMainWindow();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(LaunchContract::processTitle());
    QApplication::setApplicationVersion(LaunchContract::programVersion());

    GuiDialogs dialogs;
    Tdm dm(hostEnvironment(), dialogs);
    if (!dm.create())
        return 1;

    WindowRegistry registry;
    registerProgramWindows(registry);
    TFrmPrincipalRR2014 window(dm, dialogs, registry, LaunchContract::parse(QApplication::arguments()));
    if (window.refused())
        return 1;
    dialogs.setParent(&window);
    window.showMaximized();
    // SAGRES_SCREENSHOT=<file.png>: save the started window and leave (a
    // developer's check of the start on a real installation).
    const QString screenshot = qEnvironmentVariable("SAGRES_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(300, &window, [&window, screenshot] {
            window.grab().save(screenshot);
            QApplication::quit();
        });
    }
    return app.exec();
}
