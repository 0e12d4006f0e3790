/*
 * Tests FolderChooserDialog, a folder picker that shows the chosen folder in a status line ending
 * with a separator and reports problems through UserDialogs. statusLineFor is tested directly with
 * both separators. The other tests go through selectFolder and the buttons, with ScriptedDialogs
 * recording messages and a replaceable name asker standing in for the input box.
 */
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "widgets/FolderChooserDialog.h"

TEST(FolderChooserDialog, StatusLineEndsWithASeparator)
{
    // A separator is added only when the path does not already end in one, and an empty path gives
    // just the separator.
    const QList<std::pair<QString, QString>> cases = {
        {"C:\\DADOS", "C:\\DADOS\\"},
        {"C:\\", "C:\\"},
        {"C:\\DADOS\\2014", "C:\\DADOS\\2014\\"},
        {"", "\\"},
    };
    for (const auto &[path, line] : cases)
        EXPECT_EQ(FolderChooserDialog::statusLineFor(path, '\\'), line) << path.toStdString();
    EXPECT_EQ(FolderChooserDialog::statusLineFor("/home/dados", '/'), "/home/dados/");
    EXPECT_EQ(FolderChooserDialog::statusLineFor("/", '/'), "/");
}

TEST(FolderChooserDialog, SelectsAnExistingFolder)
{
    TestDir dir;
    QDir().mkpath(dir.file("DADOS"));
    ScriptedDialogs dialogs;
    FolderChooserDialog chooser(dialogs);
    EXPECT_EQ(chooser.windowTitle(), "Selecione o Diretório");
    EXPECT_EQ(chooser.size(), QSize(452, 389));

    // Native separators make the expectation match the status line on any platform.
    const QString expected = QDir::toNativeSeparators(dir.file("DADOS")) + QDir::separator();
    chooser.selectFolder(dir.file("DADOS"));
    EXPECT_EQ(chooser.statusLine(), expected);
    chooser.btnSelecionar()->click();
    EXPECT_EQ(chooser.result(), 1);
    EXPECT_EQ(chooser.DiretorioSelecionado(), expected);
    EXPECT_TRUE(dialogs.calls.isEmpty());

    chooser.btnSair()->click();
    // Sair gives 2 and clears the selected folder.
    EXPECT_EQ(chooser.result(), 2);
    EXPECT_EQ(chooser.DiretorioSelecionado(), "");
}

TEST(FolderChooserDialog, NodeWithoutPathIsInvalid)
{
    TestDir dir;
    ScriptedDialogs dialogs;
    FolderChooserDialog chooser(dialogs);
    chooser.selectFolder(dir.file("gone"));
    // A folder that does not exist gives the same line as an empty path.
    EXPECT_EQ(chooser.statusLine(), "\\");
    chooser.btnSelecionar()->click();
    chooser.btnDeletarPasta()->click();
    EXPECT_EQ(chooser.DiretorioSelecionado(), "");
    // Selecionar and Deletar each report the same message once.
    ASSERT_EQ(dialogs.calls.size(), 2);
    for (const auto &call : dialogs.calls) {
        EXPECT_EQ(call.text, "Diretório Selecionado Não Existe ou Caminho Inválido!");
        EXPECT_EQ(call.caption, "TCE-RR [SAGRES 2014]");
    }
}

TEST(FolderChooserDialog, NewAndDeleteFolder)
{
    TestDir dir;
    QDir().mkpath(dir.file("base/cheia"));
    QFile(dir.file("base/cheia/x.txt")).open(QIODevice::WriteOnly);
    ScriptedDialogs dialogs;
    FolderChooserDialog chooser(dialogs);
    QStringList asked;
    QString answer; // empty: the box was cancelled
    // The asker receives the parent, title, prompt and proposed name; returning the proposed name
    // stands for a cancelled box in this test.
    chooser.setNameAsker([&](QWidget *, const QString &title, const QString &prompt, const QString &proposed) {
        asked << title + "|" + prompt + "|" + proposed;
        return answer.isEmpty() ? proposed : answer;
    });

    chooser.selectFolder(dir.file("base"));
    chooser.btnNovaPasta()->click(); // cancelled: the proposed name is created
    EXPECT_TRUE(QDir(dir.file("base/Nova Pasta")).exists());
    EXPECT_EQ(asked, QStringList{"Nova Pasta|Digite o Nome:|Nova Pasta"});
    answer = "2014/01";
    chooser.btnNovaPasta()->click(); // missing parents are created too
    EXPECT_TRUE(QDir(dir.file("base/2014/01")).exists());
    EXPECT_TRUE(dialogs.calls.isEmpty());
    answer = "cheia";
    chooser.btnNovaPasta()->click();
    // An existing name is refused with a single message.
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].text, "Diretório Já Existe!");

    chooser.selectFolder(dir.file("base/Nova Pasta"));
    chooser.btnDeletarPasta()->click(); // empty: removed without a question
    EXPECT_FALSE(QDir(dir.file("base/Nova Pasta")).exists());
    chooser.selectFolder(dir.file("base/cheia"));
    chooser.btnDeletarPasta()->click(); // not empty: stays, silently
    EXPECT_TRUE(QDir(dir.file("base/cheia")).exists());
    // Still one call, because refusing to delete a non-empty folder adds no message.
    EXPECT_EQ(dialogs.calls.size(), 1);
}
