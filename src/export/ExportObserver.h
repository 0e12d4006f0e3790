#pragma once

#include <QString>

// What a run tells the screen while it works. Every method does nothing by
// default, so a front end overrides only what it shows.
class ExportObserver {
public:
    virtual ~ExportObserver() = default;

    // The status line under the option groups (lblStatus).
    virtual void statusLine(const QString &) {}
    // Upper bar (GParte): rows of the current element.
    virtual void stepProgress(int /*position*/, int /*total*/) {}
    // Lower bar (GTodos): elements of the run.
    virtual void overallProgress(int /*position*/, int /*total*/) {}
    // A status row was added (index = its position) or changed.
    virtual void statusRowChanged(int /*index*/, bool /*added*/) {}
    virtual void errorLogChanged() {}
    // The run's state changed between idle and running.
    virtual void runningChanged(bool /*running*/) {}
    // The wait window ("Aguarde...") around a long check.
    virtual void waitWindow(bool /*shown*/) {}
    // Let pending window events run; a stop request arrives during this call.
    virtual void processEvents() {}
};
