/*
 * Lets a stop reach whichever run holds the path. One mutex guards the three held pointers, so
 * stop sees either a whole holding or none.
 */
#include "export/RunStopPath.h"

#include "data/ServerWatch.h"

void RunStopPath::stop()
{
    std::lock_guard lock(m_mutex);
    if (m_stopRequested)
        *m_stopRequested = true;
    if (m_watch)
        m_watch->cancel();
}

void RunStopPath::hold(const void *run, ServerWatch *watch, std::atomic<bool> *stopRequested)
{
    std::lock_guard lock(m_mutex);
    m_run = run;
    m_watch = watch;
    m_stopRequested = stopRequested;
}

void RunStopPath::release(const void *run)
{
    std::lock_guard lock(m_mutex);
    // A run that no longer holds the path leaves the newer holder untouched.
    if (m_run != run)
        return;
    m_run = nullptr;
    m_watch = nullptr;
    m_stopRequested = nullptr;
}

bool RunStopPath::isHeldBy(const void *run) const
{
    std::lock_guard lock(m_mutex);
    return m_run == run;
}
