/*
 * Command-line tool that compares two exports of one month with compareMonths and writes the
 * resulting MonthDiff text to standard output. Checks run in this order: the parser outcome,
 * exactly two positional folders, then CommandLine::folderFault for each folder. Any usage problem
 * ends with ExitUsage. After that, the exit code tells equal exports (0) from different ones (1),
 * and 5 covers unreadable input or output that could not be written.
 */
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#include "config/CommandLine.h"
#include "config/LaunchContract.h"
#include "runs/RunDiff.h"

namespace {

// These values are also listed in the Description text printed by --help, so the two must stay in
// step.
enum ExitCode {
    ExitSame = 0,
    ExitDifferent = 1,
    ExitUnreadable = 5,
    ExitUsage = 6,
};

const char *Description =
    "Compara duas exportações de um mês do SAGRES 2014 (TCE-RR), registro a registro: cada registro é\n"
    "reconhecido pela sua chave (número do lançamento, número do empenho, CPF ou CNPJ do fornecedor,\n"
    "conta, unidade...) e são listados os incluídos, os removidos e os alterados, com os valores\n"
    "anterior e novo de cada elemento alterado. Por exemplo, a exportação de março e a que ela\n"
    "substituiu: sagres-diff saida/3/anterior saida/3\n"
    "\n"
    "Códigos de saída:\n"
    "  0  as exportações são iguais\n"
    "  1  há diferenças\n"
    "  5  um arquivo não pôde ser lido (ou nenhuma pasta tem arquivos do SAGRES)\n"
    "  6  uso incorreto da linha de comando\n";

void err(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sagres-diff"));
    QCoreApplication::setApplicationVersion(LaunchContract::programVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ANTERIOR"),
                                 QStringLiteral("Pasta do mês da exportação anterior."));
    parser.addPositionalArgument(QStringLiteral("NOVA"),
                                 QStringLiteral("Pasta do mês da exportação nova."));
    // An engaged result is the exit code to end with now. ExitUsage is passed as the code for
    // parse errors.
    if (const auto end = CommandLine::parse(parser, ExitUsage))
        return *end;

    const QStringList folders = parser.positionalArguments();
    if (folders.size() != 2) {
        err(QStringLiteral("Informe duas pastas: ANTERIOR NOVA.\n") + parser.helpText());
        return ExitUsage;
    }
    // The folders are checked in order, and the first fault found is the one reported.
    for (const QString &folder : folders)
        if (const QString fault = CommandLine::folderFault(folder); !fault.isEmpty()) {
            err(fault);
            return ExitUsage;
        }

    MonthDiff diff;
    QString error;
    // Any status other than Done is reported as unreadable.
    if (compareMonths(folders[0], folders[1], &diff, &error) != DiffStatus::Done) {
        err(error);
        return ExitUnreadable;
    }
    const QByteArray text = diff.text().toUtf8();
    // A short write or a failed flush of stdout returns 5, so lost output is never reported as
    // equal or different.
    if (std::fwrite(text.constData(), 1, size_t(text.size()), stdout) != size_t(text.size()) || std::fflush(stdout) != 0)
        return ExitUnreadable;
    return diff.same() ? ExitSame : ExitDifferent;
}
