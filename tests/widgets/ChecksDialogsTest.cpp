/*
 * Tests GuiDialogs, the widget-based UserDialogs, through choose, ask, showReport and the Busy
 * wait window. These calls block in a modal loop until their dialog closes, so each test first
 * registers a whenShown handler that inspects the dialog when it appears and then answers or
 * closes it. Busy is a scoped guard: nested guards share one visible WaitDialog, a message hides
 * it while the box is open, and the wait dialog is deleted later once the outer guard ends.
 */
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ui/WindowTestSupport.h"
#include "widgets/ChoiceDialog.h"
#include "widgets/GuiDialogs.h"
#include "widgets/WaitDialog.h"

namespace {

// Uses \r between its lines; the label is compared with displayText of this text, so whatever
// conversion that applies is part of what is expected.
const QString PaymentText = QString::fromUtf8(
    "Foram encontrados alguns pagamentos sem especificação do empenho!\rEntre no módulo contas, no menu \"Conta "
    "Corrente\" - \"6-Ordem de pagamento\" - \"6-Efetuar Rateio dos cheques p/ empenhos\"!");

} // namespace

// The payment dialog as the user meets it: each button gives its answer and
// closing the window gives neither.
TEST(ChoiceDialog, ButtonsAndClosingGiveThreeAnswers)
{
    GuiDialogs dialogs;
    struct Case {
        const char *name;
        std::function<void(ChoiceDialog *)> act;
        int expected;
    };
    // The buttons give their 0-based index, while closing the window and Escape both give the
    // value passed as choose's last argument.
    const QList<Case> cases = {
        {"Vou efetuar!", [](ChoiceDialog *d) { d->firstButton()->click(); }, 0},
        {"Já efetuei!", [](ChoiceDialog *d) { d->secondButton()->click(); }, 1},
        {"closed", [](ChoiceDialog *d) { d->close(); }, UserDialogs::Closed},
        {"Escape", [](ChoiceDialog *d) { d->reject(); }, UserDialogs::Closed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        // Registered before choose, because choose does not return until the dialog is closed.
        whenShown<ChoiceDialog>([&](ChoiceDialog *d) {
            seen = true;
            EXPECT_EQ(d->windowTitle(), "DIARIO TCE");
            EXPECT_EQ(d->firstButton()->text(), "&Vou efetuar!");
            EXPECT_EQ(d->secondButton()->text(), QString::fromUtf8("&Já efetuei!"));
            EXPECT_EQ(d->firstButton()->width(), ChoiceDialog::ButtonWidth);
            EXPECT_EQ(d->secondButton()->width(), ChoiceDialog::ButtonWidth);
            EXPECT_EQ(d->textLabel()->text(), GuiDialogs::displayText(PaymentText));
            // Layout and screenshot are checked only on the first case, since the dialog looks the
            // same in every case.
            if (c.expected == 0) {
                expectUsableLayout(*d);
                saveScreenshot(d->grab(), "payment-dialog");
            }
            c.act(d);
        });
        EXPECT_EQ(dialogs.choose("DIARIO TCE", PaymentText, UserDialogs::Icon::Information, "&Vou efetuar!",
                                 QString::fromUtf8("&Já efetuei!"), UserDialogs::Closed),
                  c.expected);
        // seen proves the dialog was really shown, not answered without appearing.
        EXPECT_TRUE(seen);
    }
}

TEST(ChecksDialogs, QuestionsShowTheirIconAndAnswer)
{
    GuiDialogs dialogs;
    for (const bool yes : {true, false}) {
        whenShown<QMessageBox>([yes](QMessageBox *box) {
            EXPECT_EQ(box->icon(), QMessageBox::Information);
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Atenção"));
            // Buttons are found by their text, including the & mnemonic.
            for (QAbstractButton *b : box->buttons())
                if (b->text() == (yes ? "&Sim" : QString::fromUtf8("&Não")))
                    b->click();
        });
        EXPECT_EQ(dialogs.ask(QString::fromUtf8("Atenção"), "Deseja interromper a exportação dos Arquivos ?",
                              UserDialogs::Icon::Information, UserDialogs::Answer::No),
                  yes ? UserDialogs::Answer::Yes : UserDialogs::Answer::No);
    }
}

// A report of the checks in the window's preview, with its groups.
TEST(ChecksDialogs, ReportPreviewShowsTheReport)
{
    Report r;
    r.name = "RelatorioContasSemClassificacao";
    r.clientName = QString::fromUtf8("PREFEITURA MUNICIPAL DE SERRA DO TEPEQUÉM");
    r.address = QString::fromUtf8("PRAÇA DOS PIONEIROS, 100 - CENTRO");
    r.cnpj = "04.056.789/0001-70";
    r.exerciseLine = QString::fromUtf8("Exercício: 2014");
    r.title = QString::fromUtf8("RELATORIO DE ERROS - EXPORTAÇÃO SAGRES");
    r.subtitles << QString::fromUtf8("DETALHAMENTO DAS CONTAS BANCÁRIAS");
    r.notes << QString::fromUtf8("As Contas listadas abaixo estão sem a classificação do TCE-RR, corrija no cadastro "
                                 "de contas bancárias e depois gere o Diário")
            << QString::fromUtf8("Novamente para corrigir os lançamentos.");
    // Two sections, each with a header line, column titles and rows; the first has two rows and
    // the second has one.
    r.sections << ReportSection{QString::fromUtf8("Entidade: 1 - PREFEITURA MUNICIPAL DE SERRA DO TEPEQUÉM"),
                                {"Banco", QString::fromUtf8("Agência"), "Conta", "Conta Completa"},
                                {{"001", "2617-1", "6", "12345-6"}, {"104", "0712", "4", "0001234-0"}}}
               << ReportSection{QString::fromUtf8("Entidade: 2 - CÂMARA MUNICIPAL DE SERRA DO TEPEQUÉM"),
                                {"Banco", QString::fromUtf8("Agência"), "Conta", "Conta Completa"},
                                {{"001", "2617-1", "7", "22222-2"}}};
    GuiDialogs dialogs;
    bool seen = false;
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
        seen = true;
        EXPECT_EQ(preview->windowTitle(), r.title);
        EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
        // Resizing before the grab gives the screenshot a fixed size whatever the maximized size
        // is.
        preview->resize(900, 1000);
        QApplication::processEvents();
        saveScreenshot(preview->grab(), "report-preview");
        // Closing the preview lets showReport return.
        preview->close();
    });
    dialogs.showReport(r);
    EXPECT_TRUE(seen);
}

// The wait window stands while the work runs, nested calls keep one, and a
// message shown meanwhile is not covered by it.
TEST(GuiDialogsBusy, TheWaitWindowStandsDuringTheWorkAndStepsAsideForAMessage)
{
    QWidget owner;
    owner.show();
    GuiDialogs dialogs(&owner);
    // Counts only the visible WaitDialogs among the owner's children, because hidden ones may
    // still exist.
    const auto shownWaits = [&owner] {
        int n = 0;
        for (const WaitDialog *w : owner.findChildren<WaitDialog *>())
            n += w->isVisible() ? 1 : 0;
        return n;
    };
    {
        const UserDialogs::Busy outer(dialogs);
        EXPECT_EQ(shownWaits(), 1);
        {
            // An inner guard must not add a second wait window.
            const UserDialogs::Busy inner(dialogs);
            EXPECT_EQ(shownWaits(), 1);
        }
        EXPECT_EQ(shownWaits(), 1);
        int duringBox = -1;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            duringBox = shownWaits();
            box->accept();
        });
        dialogs.message("Aviso", "Texto", UserDialogs::Icon::Information);
        // The wait window is hidden while the box is open and comes back once the box is accepted.
        EXPECT_EQ(duringBox, 0);
        EXPECT_EQ(shownWaits(), 1);
    }
    // The wait dialog goes away through a deferred delete, so posted DeferredDelete events are
    // flushed before checking.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.findChildren<WaitDialog *>().isEmpty());
}
