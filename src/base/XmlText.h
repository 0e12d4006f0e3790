#pragma once

#include <QString>

// Host text as an XML 1.0 document can carry it: every control character but
// tab, line feed and carriage return (C0, DEL, C1), unpaired surrogates and
// U+FFFE/U+FFFF are removed. The bytes WIN1252 leaves undefined reach us as
// NUL or C1 controls and go too. Every writer of a file applies it where text
// enters the file (SAGRES files, data packets, reports), so no host text can
// stop a file.
QString xmlCarriableText(const QString &text);

// Whether xmlCarriableText would change nothing.
bool isXmlCarriable(const QString &text);
