#pragma once

#include <QString>

// The silent abort of a run stopped by the user.
struct RunStopped {};
// A database or file error that ends the run.
struct RunFailure {
    QString message;
};
