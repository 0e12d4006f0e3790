/*
 * Blocks SIGTERM and SIGINT in the calling thread and hands them to a detached thread that waits
 * for them forever, running the callback once for each signal.
 */
#include "base/TerminationSignals.h"

#include <csignal>
#include <pthread.h>
#include <thread>

void routeTerminationSignals(std::function<void()> onSignal)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // If the mask cannot be set, the signals keep their default handling and no thread starts.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    std::thread([set, onSignal = std::move(onSignal)] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) == 0)
                onSignal();
        }
    }).detach();
}
