/*
 * Checks that Qt's standard dialogs show Portuguese text in an application prepared like the
 * program's. It reads the labels and buttons of a non-native QFileDialog and of a
 * QDialogButtonBox.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "widgets/ApplicationSetup.h"

// Qt's own dialogs speak the user's language: the program's QApplication is
// prepared as this test program's is (prepareWindowApplication).
TEST(QtTranslations, StandardDialogsSpeakPortuguese)
{
    QFileDialog dialog(nullptr, QStringLiteral("Abrir"));
    // Only the non-native dialog builds the Qt widgets with these object names.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    auto *fileName = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    // Stops the test if any named child is missing.
    ASSERT_TRUE(lookIn && fileName && buttons);
    EXPECT_TRUE(lookIn->text().startsWith("Procurar em")) << lookIn->text().toStdString();
    // The & mnemonic is removed before comparing.
    EXPECT_TRUE(fileName->text().remove('&').startsWith("Nome do arquivo")) << fileName->text().toStdString();
    ASSERT_TRUE(buttons->button(QDialogButtonBox::Cancel));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove('&'), "Cancelar");

    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), "Cancelar");
    // Yes is checked only for not being the English text.
    EXPECT_NE(box.button(QDialogButtonBox::Yes)->text().remove('&'), "Yes");
}

TEST(QtTranslations, LoadedFromQtsOwnFolder)
{
    // A second load finds the same file again.
    EXPECT_TRUE(loadQtTranslations(*qApp));
}
