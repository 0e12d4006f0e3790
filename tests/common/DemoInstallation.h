#pragma once

// The demo municipality for the tests of a program that links the demo
// generator: built once per test program and kept between its runs (ctest
// runs every test in a process of its own), each test working on a copy.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"
#include "config/IniFile.h"
#include "demo/DemoGenerator.h"

namespace DemoInstallation {

namespace detail {

// Rows per table of the shared build, kept beside its files.
inline const QString CountsFile = QStringLiteral("rowcounts.txt");

inline QString cacheBase()
{
    const QString base = qEnvironmentVariable("SAGRES_TEST_TMP");
    return base.isEmpty() ? QDir::tempPath() + QStringLiteral("/sagres-test-tmp") : base;
}

// Every file under from copied to to, the folders open to a server that runs
// as its own user.
inline bool copyTree(const QString &from, const QString &to, QString *error)
{
    const QFileDevice::Permissions folders(0x7777);
    const QFileDevice::Permissions files(0x6666);
    QDir().mkpath(to);
    QFile::setPermissions(to, folders);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (QFileInfo(file).fileName() == CountsFile)
            continue;
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        const QString folder = QFileInfo(target).path();
        if (!QFileInfo::exists(folder)) {
            QDir().mkpath(folder);
            QFile::setPermissions(folder, folders);
        }
        if (!QFile::copy(file, target)) {
            if (error)
                *error = QStringLiteral("cannot copy %1 to %2").arg(file, target);
            return false;
        }
        QFile::setPermissions(target, files);
    }
    return true;
}

} // namespace detail

// The folder of the demo this program builds: its key is the program file,
// so that a rebuilt program (a changed generator) builds it anew. Empty,
// with the reason in *error, when it cannot be built. Test programs running
// at once build it once: the first to finish keeps its build.
inline QString shared(QString *error = nullptr)
{
    static QString folder;
    static QString failure;
    if (folder.isEmpty() && failure.isEmpty()) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        const QString prefix = QStringLiteral("demo-") + program.fileName() + QLatin1Char('-');
        const QString key = QString::number(program.size()) + QLatin1Char('-')
                            + QString::number(program.lastModified().toMSecsSinceEpoch());
        const QDir base(detail::cacheBase());
        base.mkpath(QStringLiteral("."));
        const QString target = base.filePath(prefix + key);
        if (!QFileInfo::exists(target + QStringLiteral("/ZELT.INI"))) {
            const QString building = target + QStringLiteral(".building-")
                                     + QString::number(QCoreApplication::applicationPid());
            QDir(building).removeRecursively();
            DemoGenerator generator;
            QString why;
            QFile counts(building + QLatin1Char('/') + detail::CountsFile);
            if (!generator.generate(building, 1, &why))
                failure = QStringLiteral("the demo was not built: ") + why;
            else if (!counts.open(QIODevice::WriteOnly))
                failure = QStringLiteral("cannot write ") + counts.fileName();
            else
                for (auto c = generator.rowCounts().cbegin(); c != generator.rowCounts().cend(); ++c)
                    counts.write(c.key().toUtf8() + ' ' + QByteArray::number(c.value()) + '\n');
            counts.close();
            // Another program's build may have come first: then it is kept.
            if (!failure.isEmpty() || !QDir().rename(building, target))
                QDir(building).removeRecursively();
            // Builds of programs since rebuilt are of no further use.
            for (const QString &old : base.entryList({prefix + QLatin1Char('*')}, QDir::Dirs))
                if (base.filePath(old) != target && !old.contains(QStringLiteral(".building-")))
                    QDir(base.filePath(old)).removeRecursively();
        }
        if (failure.isEmpty())
            folder = target;
    }
    if (error)
        *error = failure;
    return folder;
}

// The rows per table the generator reported for the shared build.
inline QMap<QString, int> sharedRowCounts()
{
    QMap<QString, int> counts;
    QFile file(shared() + QLatin1Char('/') + detail::CountsFile);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (const int space = line.indexOf(' '); space > 0)
                counts.insert(QString::fromUtf8(line.left(space)), line.mid(space + 1).toInt());
    return counts;
}

// A copy of the demo installation of its own in folder, its INI pointing at
// the copy; empty, with the reason in *error, on failure.
inline QString copyInto(const QString &folder, QString *error = nullptr)
{
    const QString source = shared(error);
    if (source.isEmpty() || !detail::copyTree(source, folder, error))
        return QString();
    IniFile ini(folder + QStringLiteral("/ZELT.INI"));
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Caminho_Base_Dados"), folder + QLatin1Char('/'));
    if (!ini.save(error))
        return QString();
    return folder;
}

// The same copy reached through the Firebird server on this machine, as at a
// town hall (the server must be running: FirebirdServer::start()).
inline QString copyThroughServer(const QString &folder, QString *error = nullptr)
{
    if (copyInto(folder, error).isEmpty())
        return QString();
    // The server runs on this machine: it sees the folders where we do.
    IniFile ini(folder + QStringLiteral("/ZELT.INI"));
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Servidor"), QStringLiteral("localhost"));
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("SO_Servidor"), QStringLiteral("LINUX"));
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Diretorio_Servidor"), folder + QLatin1Char('/'));
    return ini.save(error) ? folder : QString();
}

} // namespace DemoInstallation
