#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

#include "CliDialogs.h"
#include "config/HostEnvironment.h"
#include "config/PathResolver.h"
#include "data/Tdm.h"

namespace {

enum ExitCode { ExitOk = 0, ExitFailed = 6, ExitUsage = 7 };

void out(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
}

// What an installation looks like to the program: exercise, client, folders
// and the size of the main tables.
int summary(Tdm &dm)
{
    const HostEnvironment &env = dm.environment();
    out(QStringLiteral("Exercício: %1").arg(dm.exercicio()));
    out(QStringLiteral("Cliente: %1 (%2), UF %3")
            .arg(dm.cliente(QStringLiteral("CLNT1")).toString().trimmed(),
                 dm.cliente(QStringLiteral("CGC")).toString().trimmed(),
                 dm.cliente(QStringLiteral("EST")).toString().trimmed()));
    out(QStringLiteral("INI: %1").arg(zeltIniPath(env)));
    for (const char *code : {"D", "B", "TD", "TB"}) {
        const PathResult p = RETORNA_CAMINHO(env, QString::fromLatin1(code));
        out(QStringLiteral("Caminho %1: %2").arg(QString::fromLatin1(code), p.ok() ? p.path : p.error));
    }
    out(QStringLiteral("Banco: %1").arg(dm.hostDatabasePath()));
    out(QStringLiteral("Banco PCASP: %1").arg(dm.pcaspDatabasePath()));

    const QStringList tables = {
        QStringLiteral("TABEMPRESA"),  QStringLiteral("TABUNIDADE"),    QStringLiteral("DESDIS"),
        QStringLiteral("RECDIS"),      QStringLiteral("DESPES"),        QStringLiteral("ORDPAG"),
        QStringLiteral("DESFOR"),      QStringLiteral("DESCON"),        QStringLiteral("CONDIA_TCE"),
        QStringLiteral("CONPLA_TCE"),  QStringLiteral("TCEPI_AGENTEPOLITICO"), QStringLiteral("TCEPI_GESTOR"),
        QStringLiteral("TCEPI_ORDENADOR")};
    out(QStringLiteral("Linhas por tabela:"));
    for (const QString &t : tables) {
        auto q = dm.qrAtualiza(QStringLiteral("SELECT COUNT(*) FROM ") + t);
        const QString count = q->next() ? q->value(0).toString() : QStringLiteral("erro: ") + q->lastError();
        out(QStringLiteral("  %1 %2").arg(t, -22).arg(count));
    }

    QString pcasp;
    if (!dm.openPcasp(&pcasp))
        return ExitFailed;
    dm.closePcasp();
    out(QStringLiteral("Conexão PCASP: ok"));
    return ExitOk;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sagres-export"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SAGRES_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Exportação SAGRES 2014 (TCE-RR) sem janela."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption iniDir(QStringLiteral("ini-dir"),
                                    QStringLiteral("Pasta que contém o ZELT.INI do sistema (a pasta do programa)."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption summaryOpt(QStringLiteral("summary"),
                                        QStringLiteral("Abre a instalação como o programa e mostra um resumo."));
    parser.addOption(iniDir);
    parser.addOption(summaryOpt);
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fprintf(stdout, "%s", qPrintable(parser.helpText()));
        return ExitOk;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();
    }
    if (!parser.isSet(summaryOpt)) {
        std::fprintf(stderr, "Nada a fazer: use --summary.\n%s", qPrintable(parser.helpText()));
        return ExitUsage;
    }

    HostEnvironment env = parser.isSet(iniDir) ? HostEnvironment::withProgramFolder(QDir(parser.value(iniDir)).absolutePath())
                                               : HostEnvironment::fromSystem();
    CliDialogs dialogs;
    try {
        Tdm dm(env, dialogs);
        if (!dm.create())
            return ExitFailed;
        return summary(dm);
    } catch (const CliExit &e) {
        return e.code == 0 ? ExitFailed : e.code;
    }
}
