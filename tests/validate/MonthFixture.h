#pragma once

// The hand-made month the validator's tests break, and what they share.

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "validate/Validator.h"

using validate::Finding;

inline const QString Cad = QStringLiteral("CadastrosAuxiliares.xml");
inline const QString Lan = QStringLiteral("LancamentosContabeis.xml");
inline const QString Emp = QStringLiteral("EmpenhoseRP.xml");

// The clean January month every case breaks in one place.
inline QString fixture(const QString &name)
{
    return QStringLiteral(SAGRES_TEST_DATA_DIR) + QStringLiteral("/validate/1/") + name;
}

inline QByteArray read(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

inline void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A copy of the clean month in folder/<month>.
inline QString copyMonth(const QString &folder, int month = 1)
{
    const QString to = folder + QLatin1Char('/') + QString::number(month);
    QDir().mkpath(to);
    for (const QString &name : {Cad, Lan, Emp})
        write(to + QLatin1Char('/') + name, read(fixture(name)));
    return to;
}

// The first `from` of the file replaced by `to`.
inline void replaceIn(const QString &path, const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = read(path);
    const qsizetype at = bytes.indexOf(from);
    ASSERT_GE(at, 0) << from.toStdString();
    bytes.replace(at, from.size(), to);
    write(path, bytes);
}

inline int lineOf(const QByteArray &bytes, qsizetype at)
{
    return int(bytes.left(at).count('\n')) + 1;
}

inline QString describe(const QList<Finding> &findings)
{
    QString s;
    for (const Finding &f : findings)
        s += f.textLine() + QLatin1Char('\n');
    return s;
}
