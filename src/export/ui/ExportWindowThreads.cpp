#include "export/ui/ExportWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>

#include "widgets/BackdropHost.h"
#include "widgets/EntitySearchWindow.h"
#include "widgets/FolderChooserDialog.h"
#include "widgets/WaitDialog.h"
#include "config/HostEnvironment.h"
#include "config/IniFile.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "export/ExportSetup.h"
#include "export/RunUnit.h"
#include "export/ReportHeadings.h"
#include "export/ui/ErrorLogModel.h"
#include "export/ui/PreviousExportDialog.h"
#include "export/ui/StatusListModel.h"
#include "runs/RunDiff.h"

class ExportWindow::ThreadDialogs : public UserDialogs {
public:
    explicit ThreadDialogs(ExportWindow &w) : m_w(w) {}
    void message(const QString &caption, const QString &text, Icon icon) override
    {
        m_w.onWindowThread([&] { m_w.m_dialogs.message(caption, text, icon); });
    }
    Answer question(const QString &caption, const QString &text) override
    {
        Answer a = Answer::No;
        m_w.onWindowThread([&] { a = m_w.m_dialogs.question(caption, text); });
        return a;
    }
    Answer ask(const QString &caption, const QString &text, Icon icon, Answer goOn) override
    {
        Answer a = Answer::No;
        m_w.onWindowThread([&] { a = m_w.m_dialogs.ask(caption, text, icon, goOn); });
        return a;
    }
    int choose(const QString &caption, const QString &text, Icon icon, const QString &first, const QString &second,
               int goOn) override
    {
        int result = Closed;
        m_w.onWindowThread([&] { result = m_w.m_dialogs.choose(caption, text, icon, first, second, goOn); });
        return result;
    }
    // The window's own thread turns its events; the run never does.
    void processEvents() override {}
    void showReport(const Report &report) override
    {
        m_w.onWindowThread([&] { m_w.m_dialogs.showReport(report); });
    }
    void endProgram(int exitCode) override
    {
        m_w.onWindowThread([&] { m_w.m_dialogs.endProgram(exitCode); });
    }

private:
    ExportWindow &m_w;
};


class ExportWindow::ThreadObserver : public ExportObserver {
public:
    explicit ThreadObserver(ExportWindow &w) : m_w(w) {}

    // Lines and bars only show: they go without waiting, the bars at a pace
    // the eye can follow rather than one event per row.
    void statusLine(const QString &text) override
    {
        if (text == m_line)
            return;
        m_line = text;
        QMetaObject::invokeMethod(&m_w, [w = &m_w, text] { w->statusLine(text); }, Qt::QueuedConnection);
    }
    void stepProgress(int position, int total) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (position > 0 && position < total && now - m_lastStep < std::chrono::milliseconds(40))
            return;
        m_lastStep = now;
        QMetaObject::invokeMethod(&m_w, [w = &m_w, position, total] { w->stepProgress(position, total); },
                                  Qt::QueuedConnection);
    }
    void overallProgress(int position, int total) override
    {
        QMetaObject::invokeMethod(&m_w, [w = &m_w, position, total] { w->overallProgress(position, total); },
                                  Qt::QueuedConnection);
    }
    // These read the run's lists: the run waits while the window reads.
    void statusRowChanged(int index, bool added) override
    {
        m_w.onWindowThread([&] { m_w.statusRowChanged(index, added); });
    }
    void errorLogChanged() override { m_w.onWindowThread([&] { m_w.errorLogChanged(); }); }
    void runningChanged(bool running) override { m_w.onWindowThread([&] { m_w.runningChanged(running); }); }
    void waitWindow(bool shown) override { m_w.onWindowThread([&] { m_w.waitWindow(shown); }); }
    void processEvents() override {}

private:
    ExportWindow &m_w;
    QString m_line;
    std::chrono::steady_clock::time_point m_lastStep;
};


void ExportWindow::onWindowThread(const std::function<void()> &fn)
{
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(this, fn, Qt::BlockingQueuedConnection);
}

RunOutcome ExportWindow::runOnWorkerThread(const ExportOptions &o)
{
    RunOutcome outcome = RunOutcome::Failed;
    std::atomic<bool> done{false};
    ThreadDialogs dialogs(*this);
    ThreadObserver observer(*this);
    std::unique_ptr<QThread> worker(QThread::create([&] {
        {
            // Connections belong to the thread that opens them.
            HostDatabase dm(m_context.dm.environment(), dialogs, m_context.dm.settings());
            if (dm.create()) {
                m_run.attach(dm, dialogs, &observer);
                outcome = m_run.run(o);
                m_run.attach(m_context.dm, m_dialogs, this);
            }
        }
        done = true;
        // Wakes the loop below, which may be waiting for an event.
        QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection);
    }));
    worker->start();
    // The window's events run here until the run ends: its buttons, the
    // repaints, and the run's own reports. A nested event loop would not do:
    // a quit of the application (SIGTERM) ends every loop, and the run still
    // needs this thread to answer it.
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker->wait();
    return outcome;
}
