#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include "app/ui/TFrmPrincipalRR2014.h"

// Windows need a QApplication; the tests run with QT_QPA_PLATFORM=offscreen.
// Termination signals are routed as the program routes them, before any
// thread of the database engine exists, so that a test can send one.
int main(int argc, char **argv)
{
    routeTerminationToMainWindow();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                   : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
