/*
 * Command-line front end. It checks the arguments, optionally loads the court tables, runs one
 * Validator over the given folder, optionally writes a spreadsheet CSV of the findings, prints the
 * findings to stdout as text or CSV and the unchecked rules to stderr, then maps the result to an
 * exit code.
 */
#include "base/CheckedFile.h"
#include "base/SpreadsheetCsv.h"
#include "config/CommandLine.h"
#include "config/LaunchContract.h"
#include "court/CourtTables.h"
#include "validate/Validator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <cstdio>

namespace {

// The values are fixed by the help text below: 2 means no findings but some cross-month rules not
// applied, 5 a file unread or the spreadsheet not written, and 6 bad usage.
enum Exit { Clean = 0, Findings = 1, CheckedInPart = 2, Unreadable = 5, Usage = 6 };

const char ExitCodesHelp[] =
    "Códigos de saída: 0 nenhum problema encontrado e todas as regras aplicadas, 1 problemas encontrados "
    "(um por linha: arquivo:linha: caminho: regra: valor), 2 nenhum problema encontrado, mas regras que "
    "dependem dos meses anteriores não puderam ser aplicadas (ditas uma por linha na saída de erros, "
    "começando por \"Não conferido:\"), 5 um arquivo não pôde ser lido (ou o de --pendencias gravado), "
    "6 uso incorreto.";

void err(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

QString csvField(const QString &v)
{
    // Doubles every inner quote and always wraps: a"b gives "a""b".
    QString q = v;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sagres-validate"));
    QCoreApplication::setApplicationVersion(LaunchContract::programVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Confere os arquivos do SAGRES 2014 (TCE-RR) de uma pasta de mês: a estrutura de cada "
                       "arquivo, a forma de cada valor e as regras entre os três arquivos do mês e os meses "
                       "anteriores (as pastas 1 a 12 ao lado da pasta dada).\n\n")
        + QString::fromUtf8(ExitCodesHelp));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("PASTA"), QStringLiteral("Pasta do mês com os arquivos."));
    const QCommandLineOption month(QStringLiteral("month"),
                                   QStringLiteral("Mês de referência, 1 a 12 (padrão: o do cabeçalho dos arquivos)."),
                                   QStringLiteral("M"));
    const QCommandLineOption year(QStringLiteral("year"),
                                  QStringLiteral("Exercício, quatro dígitos (padrão: o do cabeçalho dos arquivos)."),
                                  QStringLiteral("Y"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("Saída: text (uma linha por problema, padrão) ou csv (com a "
                                                   "tabela e a chave do registro de origem e a correção)."),
                                    QStringLiteral("text|csv"), QStringLiteral("text"));
    const QCommandLineOption tables(
        QStringLiteral("tables"),
        QStringLiteral("Pasta das tabelas do tribunal (VUVUD_FONTE_RECURSO_2014.XML, VUVUD_CODIGO_APLICACAO_2014.XML, "
                       "VUVUD_SUBELEMDESP_2014.XML): as fontes de recurso, os códigos de aplicação e os subelementos "
                       "dos arquivos são conferidos com as tabelas que estiverem nela."),
        QStringLiteral("PASTA"));
    const QCommandLineOption pendencias(
        QStringLiteral("pendencias"),
        QStringLiteral("Grava também a lista de problemas em ARQUIVO.csv para planilha (separador \";\", UTF-8 com "
                       "BOM, vírgula decimal): código, gravidade, arquivo, linha, caminho, valor, tabela, chave, "
                       "mensagem e correção."),
        QStringLiteral("ARQUIVO.csv"));
    parser.addOptions({month, year, format, tables, pendencias});
    // A returned value ends the program with that code before any checking.
    if (const auto end = CommandLine::parse(parser, Usage))
        return *end;

    const QStringList folders = parser.positionalArguments();
    // Exactly one folder is accepted; with more, the second one is named in the message.
    if (folders.size() != 1) {
        err(folders.isEmpty() ? QStringLiteral("Informe a pasta do mês.")
                              : QStringLiteral("Argumento não reconhecido: %1").arg(folders.at(1)));
        return Usage;
    }
    validate::Options options;
    if (parser.isSet(month)) {
        // Accepts 1 to 12 with an optional leading zero: "03" passes, "0" and "13" fail.
        static const QRegularExpression re(QStringLiteral("^(0?[1-9]|1[0-2])$"));
        if (!re.match(parser.value(month)).hasMatch()) {
            err(QStringLiteral("--month deve ser um mês de 1 a 12, não \"%1\".").arg(parser.value(month)));
            return Usage;
        }
        options.month = parser.value(month).toInt();
    }
    if (parser.isSet(year)) {
        static const QRegularExpression re(QStringLiteral("^\\d{4}$"));
        if (!re.match(parser.value(year)).hasMatch()) {
            err(QStringLiteral("--year deve ter quatro dígitos, não \"%1\".").arg(parser.value(year)));
            return Usage;
        }
        options.year = parser.value(year);
    }
    const QString form = parser.value(format);
    if (form != QLatin1String("text") && form != QLatin1String("csv")) {
        err(QStringLiteral("--format aceita text ou csv."));
        return Usage;
    }
    // A folder that is not there is a wrong argument; one whose files cannot be read is not.
    if (const QString fault = CommandLine::folderFault(folders.first()); !fault.isEmpty()) {
        err(fault);
        return Usage;
    }
    // Declared at this level because options keep only a pointer to it, which must stay valid
    // through validateFolder.
    CourtTables courtTables;
    if (parser.isSet(tables)) {
        if (const QString fault = CommandLine::folderFault(parser.value(tables)); !fault.isEmpty()) {
            err(fault);
            return Usage;
        }
        QString error;
        if (!courtTables.loadAll(parser.value(tables), &error)) {
            err(error);
            return Unreadable;
        }
        QStringList missing;
        // Tables absent from the folder only warn; the codes they define go unchecked.
        for (int t = 0; t < CourtTables::TableCount; ++t)
            if (!courtTables.has(CourtTables::Table(t)))
                missing << CourtTables::fileName(CourtTables::Table(t));
        if (!missing.isEmpty())
            err(QStringLiteral("Tabelas do tribunal ausentes da pasta %1, códigos delas não conferidos: %2.")
                    .arg(QDir::toNativeSeparators(parser.value(tables)), missing.join(QStringLiteral(", "))));
        options.tables = &courtTables;
    }

    validate::Validator validator(options);
    QList<validate::Finding> findings;
    QString error;
    const validate::Outcome outcome = validator.validateFolder(folders.first(), &findings, &error);
    // Nothing goes to stdout in this case, and no spreadsheet is written.
    if (outcome == validate::Outcome::Unreadable) {
        err(error);
        return Unreadable;
    }
    if (parser.isSet(pendencias)) {
        QList<QStringList> rows;
        // The spreadsheet leaves the line empty when it is 0 and writes the value with a decimal
        // comma.
        for (const validate::Finding &f : std::as_const(findings))
            rows << QStringList{f.code,
                                severityText(f.severity),
                                f.file,
                                f.line > 0 ? QString::number(f.line) : QString(),
                                f.path,
                                decimalComma(f.value),
                                f.hostTable,
                                f.hostKey,
                                f.rule,
                                f.fix};
        const QStringList header{QStringLiteral("código"),  QStringLiteral("gravidade"), QStringLiteral("arquivo"),
                                 QStringLiteral("linha"),   QStringLiteral("caminho"),   QStringLiteral("valor"),
                                 QStringLiteral("tabela"),  QStringLiteral("chave"),     QStringLiteral("mensagem"),
                                 QStringLiteral("correção")};
        // Written before anything goes to stdout; a write failure returns 5 even when there are
        // findings.
        if (!CheckedFile::writeFile(parser.value(pendencias), spreadsheetCsv(header, rows), &error)) {
            err(error);
            return Unreadable;
        }
    }
    if (form == QLatin1String("csv"))
        std::fprintf(stdout, "arquivo,linha,caminho,regra,valor,tabela,chave,correcao\n");
    for (const validate::Finding &f : std::as_const(findings)) {
        if (form == QLatin1String("csv")) {
            // Unlike the spreadsheet, this output separates fields with commas, prints the line
            // number unquoted even when 0, and has no code or severity column.
            const QStringList fields{csvField(f.file),     QString::number(f.line), csvField(f.path),
                                     csvField(f.rule),     csvField(f.value),       csvField(f.hostTable),
                                     csvField(f.hostKey),  csvField(f.fix)};
            std::fprintf(stdout, "%s\n", qPrintable(fields.join(QLatin1Char(','))));
        }
        else
            std::fprintf(stdout, "%s\n", qPrintable(f.textLine()));
    }
    // What could not be checked is said, and a month checked in part never
    // passes for a clean one.
    for (const validate::NotChecked &n : validator.notChecked())
        err(n.textLine());
    // Findings take precedence: exit 1 even when some rules were also not checked.
    if (outcome == validate::Outcome::Findings)
        return Findings;
    return validator.notChecked().isEmpty() ? Clean : CheckedInPart;
}
