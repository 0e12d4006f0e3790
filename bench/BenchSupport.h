#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "config/IniFile.h"
#include "base/UserDialogs.h"
#include "export/ExportRun.h"

// Lets the run go on at every question, so that nothing waits for a person;
// messages go to stderr and are counted.
struct BenchDialogs : UserDialogs {
    int messages = 0;
    void message(const QString &caption, const QString &text, Icon) override
    {
        ++messages;
        std::fprintf(stderr, "[%s] %s\n", qPrintable(caption), qPrintable(text));
    }
    Answer question(const QString &, const QString &) override { return Answer::Yes; }
    Answer ask(const QString &, const QString &, Icon, Answer goOn) override { return goOn; }
    int choose(const QString &, const QString &, Icon, const QString &, const QString &, int goOn) override
    {
        return goOn;
    }
    void showReport(const Report &) override {}
    void endProgram(int code) override { std::exit(code); }
};

// The demo town hall's export of month into folder (ending with a separator).
inline ExportOptions townHallMonth(int month, const QString &folder)
{
    ExportOptions o;
    o.month = month;
    o.outputFolder = folder;
    o.entityCode = QStringLiteral("1");
    o.unitCode = QStringLiteral("101");
    o.cpfContador = QStringLiteral("111.444.777-35");
    o.cpfGestor = QStringLiteral("529.982.247-25");
    return o;
}

inline long peakMib()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// The program folder to open: one beside the demo whose ZELT.INI reaches the
// demo's own files wherever the demo was copied, and with SERVER=host[/port]
// in the environment reaches them through that server.
inline QString programFolder(const QString &dir)
{
    const QString server = qEnvironmentVariable("SERVER");
    const QString folder = dir + (server.isEmpty() ? QStringLiteral("/bench-ini") : QStringLiteral("/via-server"));
    QDir().mkpath(folder);
    QFile::remove(folder + QStringLiteral("/ZELT.INI"));
    QFile::copy(dir + QStringLiteral("/ZELT.INI"), folder + QStringLiteral("/ZELT.INI"));
    const QString base = QDir(dir).absolutePath() + QLatin1Char('/');
    IniFile ini(folder + QStringLiteral("/ZELT.INI"));
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Caminho_Base_Dados"), base);
    if (!server.isEmpty()) {
        ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Servidor"), server);
        ini.setValue(QStringLiteral("ZELT"), QStringLiteral("SO_Servidor"), QStringLiteral("LINUX"));
        ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Diretorio_Servidor"), base);
    }
    ini.save();
    return folder;
}
