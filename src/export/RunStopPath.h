#pragma once

#include <atomic>
#include <mutex>

class ServerWatch;

// How a termination signal reaches the export running now: it marks the
// stop and ends the statement the run waits on at the server. A front end
// owns one and hands it to the runs it starts; a run holds it while its unit
// is open and lets go of it only if it is still the holder, so that one run
// going away never cuts another's stop.
class RunStopPath {
public:
    // From any thread. The stop is marked before the statement fails, so
    // that the run takes the failure for what it is: the user's stop.
    void stop();

    void hold(const void *run, ServerWatch *watch, std::atomic<bool> *stopRequested);
    void release(const void *run);
    bool isHeldBy(const void *run) const;

private:
    mutable std::mutex m_mutex;
    const void *m_run = nullptr;
    ServerWatch *m_watch = nullptr;
    std::atomic<bool> *m_stopRequested = nullptr;
};
