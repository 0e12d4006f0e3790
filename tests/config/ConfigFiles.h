#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// INI files as the host writes them: CRLF lines, given as plain text with "\n".
inline void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    QByteArray bytes = text;
    bytes.replace("\n", "\r\n");
    f.write(bytes);
}

inline QByteArray readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll().replace("\r\n", "\n");
}
