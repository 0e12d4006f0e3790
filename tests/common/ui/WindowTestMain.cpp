#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

// The main of every window test program: windows need a QApplication, and
// the tests run offscreen unless a platform is named, in the style the
// windows' sizes are checked with.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
