#include <QMessageBox>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ui/WindowTestSupport.h"
#include "widgets/GuiDialogs.h"
#include "data/HostDatabase.h"

// The window program's box at start, for a year in ZELT.INI that is no year:
// the message the suite's users know, then the INI, the key, the database
// tried and the cause, one per line.
TEST(StartFailureBox, NamesTheIniTheKeyThePathAndTheCause)
{
    TestDir dir;
    TestHost host(dir, "2014", false);
    host.setIni("Ano", "20x4");
    // The program would end here; the test stays to read the box.
    struct StayingDialogs : GuiDialogs {
        int ended = -1;
        void endProgram(int exitCode) override { ended = exitCode; }
    } dialogs;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    HostDatabase dm(host.env, dialogs);
    EXPECT_FALSE(dm.create());
    EXPECT_EQ(dialogs.ended, 1);
    EXPECT_EQ(caption, "Erro na Base de Dados");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(text.split('\n'),
              QStringList({"Base de Dados do sistema não encontrada !!! O Sistema será finalizado.", "",
                           "Arquivo de configuração: " + host.programFolder + "/ZELT.INI", "Chave: [ZELT] Ano",
                           "Banco de dados: " + host.baseFolder + "ARQ20x4/ZELT20x4.FDB",
                           "Causa: o ano deve ter quatro dígitos, não \"20x4\""}));
}
