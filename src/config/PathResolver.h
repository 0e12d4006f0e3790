#pragma once

#include <QString>

#include "config/HostEnvironment.h"

// A resolved path, or the message to show when it could not be produced.
struct PathResult {
    QString path;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Maps a path code ("D", "B", "TD", "TB", ...) to a folder, reading the ZELT
// section of the host INI afresh on each call. Client-side results and the
// folders it creates use env.clientSeparator; results meant for the database
// server use "/" only when SO_Servidor is exactly "LINUX", else "\".
// Codes that ensure a folder create it (one level) on disk only when the
// client separator is one this platform understands.
// Host: RETORNA_CAMINHO
PathResult resolvePath(const HostEnvironment &env, const QString &code);

// "ZELT_8" cut: text up to and including the first "ZELT_8" (any case, written
// back as "ZELT_8"), or text unchanged when it holds none.
QString cutAtZelt8(const QString &text);
