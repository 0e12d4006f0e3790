/*
 * Shows the program's message boxes, questions, wait indicator and report preview as Qt widgets
 * parented to the given window. Every box runs modally inside a BoxShown guard. The guard hides
 * the wait dialog while the box is up and restores it afterwards. Nested busy calls are counted,
 * so only the outermost pair creates and deletes the wait dialog. Texts pass through displayText
 * before they are shown.
 */
#include "widgets/GuiDialogs.h"

#include "widgets/ChoiceDialog.h"
#include "widgets/WaitDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSqlDatabase>

#include <cstdlib>

#include "base/Report.h"
#include "export/reports/ReportRenderer.h"

namespace {

// Icon::None maps to no icon.
QMessageBox::Icon boxIcon(UserDialogs::Icon icon)
{
    switch (icon) {
    case UserDialogs::Icon::Information:
        return QMessageBox::Information;
    case UserDialogs::Icon::Warning:
        return QMessageBox::Warning;
    case UserDialogs::Icon::Error:
        return QMessageBox::Critical;
    case UserDialogs::Icon::Question:
        return QMessageBox::Question;
    case UserDialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QString GuiDialogs::displayText(const QString &text)
{
    QString t = text;
    // CRLF pairs are replaced first: replacing lone "\r" first would turn "\r\n" into two breaks.
    // "a\r\rb" becomes "a\n\nb", with a blank line between.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Scope guard: the wait dialog is hidden while a box is up, then shown and painted again when the
// box returns. The QPointer turns null if the dialog was deleted meanwhile, so nothing is reshown.
class GuiDialogs::BoxShown {
public:
    explicit BoxShown(const GuiDialogs &d) : m_wait(d.m_wait)
    {
        if (m_wait)
            m_wait->hide();
    }
    ~BoxShown()
    {
        if (m_wait) {
            m_wait->show();
            m_wait->repaint();
        }
    }
    BoxShown(const BoxShown &) = delete;
    BoxShown &operator=(const BoxShown &) = delete;

private:
    QPointer<QWidget> m_wait;
};

void GuiDialogs::busy(bool shown)
{
    if (shown) {
        // Nested calls only count. busy(true), busy(true), busy(false) leaves depth 1 with the
        // dialog still up; the next busy(false) deletes it. An unmatched busy(false) at depth 0
        // does nothing.
        if (m_busyDepth++ > 0)
            return;
        auto *wait = new WaitDialog(m_parent ? m_parent.data() : QApplication::activeWindow());
        m_wait = wait;
        wait->show();
        // repaint paints at once, without waiting for the event loop to run.
        wait->repaint();
        return;
    }
    if (m_busyDepth == 0 || --m_busyDepth > 0)
        return;
    delete m_wait;
}

void GuiDialogs::message(const QString &caption, const QString &text, Icon icon)
{
    const BoxShown shown(*this);
    QMessageBox box(boxIcon(icon), caption, displayText(text), QMessageBox::Ok, m_parent);
    box.exec();
}

UserDialogs::Answer GuiDialogs::question(const QString &caption, const QString &text)
{
    return ask(caption, text, Icon::Question, Answer::Yes);
}

UserDialogs::Answer GuiDialogs::ask(const QString &caption, const QString &text, Icon icon, Answer)
{
    const BoxShown shown(*this);
    QMessageBox box(boxIcon(icon), caption, displayText(text), QMessageBox::NoButton, m_parent);
    QPushButton *yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    // No is the default, so Enter alone never answers yes. Any way of closing other than clicking
    // Sim returns No.
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
}

int GuiDialogs::choose(const QString &caption, const QString &text, Icon icon, const QString &firstButton,
                       const QString &secondButton, int)
{
    const BoxShown shown(*this);
    ChoiceDialog box(caption, text, icon, firstButton, secondButton, m_parent);
    return box.run();
}

void GuiDialogs::processEvents()
{
    QCoreApplication::processEvents();
}

void GuiDialogs::showReport(const Report &report)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(report.name);
    QPrintPreviewDialog preview(&printer, m_parent);
    preview.setWindowTitle(report.title);
    // paintRequested fires whenever the preview needs its pages again. report is captured by
    // reference, which holds because exec below is modal.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&report](QPrinter *device) { ReportRenderer::paint(report, *device); });
    // The zoom is set on the embedded preview widget, found as a child, because the dialog itself
    // has no zoom setting.
    if (auto *view = preview.findChild<QPrintPreviewWidget *>())
        view->setZoomFactor(1.0);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}

void GuiDialogs::endProgram(int exitCode)
{
    // Core asks for this from deep inside its own calls, so the stack cannot be
    // unwound to main; the connections are closed here so none is left open.
    for (const QString &name : QSqlDatabase::connectionNames())
        QSqlDatabase::database(name, false).close();
    // std::exit runs static destructors but not the destructors of locals on the stack.
    std::exit(exitCode);
}
