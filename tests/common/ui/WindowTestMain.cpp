#include <QApplication>

#include <gtest/gtest.h>

#include "widgets/ApplicationSetup.h"

// The main of every window test program: windows need a QApplication, and
// the tests run offscreen unless a platform is named, prepared as the window
// program prepares its own.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareWindowApplication(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
