#pragma once

#include <functional>

// SIGTERM and SIGINT are blocked in every thread, the embedded database
// engine's included (threads inherit the mask, so call this before the first
// connection), and taken by one thread of ours that calls onSignal there. Left
// to the default, a signal landing in one of the engine's threads leaves the
// engine unable to detach, and the program can then never end.
void routeTerminationSignals(std::function<void()> onSignal);
