#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

#include <csignal>
#include <pthread.h>
#include <thread>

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

// SIGTERM and SIGINT are blocked in every thread, the database engine's
// included (they inherit the mask), and taken by one thread of ours that
// turns them into a normal quit: event loops end and the connections close as
// on "Sair". Left to the default, a signal landing in one of the engine's
// threads leaves the engine unable to detach.
void quitOnTermination()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    std::thread([set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                continue;
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        }
    }).detach();
}

} // namespace

int main(int argc, char **argv)
{
    quitOnTermination();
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
