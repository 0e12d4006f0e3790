#include "config/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTranslator>

#include <cstdio>

namespace {

// QCommandLineParser words its refusals in English through the translation
// system; these are its texts, the %1 kept where Qt puts the option.
class ParserTexts : public QTranslator {
public:
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        static const struct {
            const char *english;
            const char *portuguese;
        } texts[] = {
            {"Unknown option '%1'.", "Opção desconhecida: '%1'."},
            {"Unknown options: %1.", "Opções desconhecidas: %1."},
            {"Missing value after '%1'.", "Falta o valor depois de '%1'."},
            {"Unexpected value after '%1'.", "Valor inesperado depois de '%1': essa opção não recebe valor."},
        };
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return QString();
        for (const auto &t : texts)
            if (qstrcmp(sourceText, t.english) == 0)
                return QString::fromUtf8(t.portuguese);
        return QString();
    }
};

void err(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

QString dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The first option given twice or with an empty value, in the user's words.
// The parser's own list of what it found is counted, so "--out=x" and a value
// that looks like an option are read as the parser read them.
QString repeatedOrEmpty(const QCommandLineParser &parser)
{
    const QStringList found = parser.optionNames();
    for (const QString &name : found) {
        if (found.count(name) > 1)
            return QStringLiteral("%1 foi dada mais de uma vez.").arg(dashed(name));
        for (const QString &value : parser.values(name))
            if (value.isEmpty())
                return QStringLiteral("O valor de %1 não pode ser vazio.").arg(dashed(name));
    }
    return QString();
}

} // namespace

namespace CommandLine {

std::optional<int> parse(QCommandLineParser &parser, int usageExit)
{
    static ParserTexts texts;
    static const bool installed = QCoreApplication::installTranslator(&texts);
    Q_UNUSED(installed);

    if (!parser.parse(QCoreApplication::arguments())) {
        err(parser.errorText() + QStringLiteral("\nUse --help para ver as opções."));
        return usageExit;
    }
    // --help lists --help-all, which only QCommandLineParser::process() answers.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fprintf(stdout, "%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        // What QCommandLineParser::showVersion() prints, without leaving from here.
        std::fprintf(stdout, "%s %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    const QString fault = repeatedOrEmpty(parser);
    if (!fault.isEmpty()) {
        err(fault);
        return usageExit;
    }
    return std::nullopt;
}

QString folderFault(const QString &path)
{
    const QFileInfo info(path);
    const QString shown = path.left(200);
    if (!info.exists())
        return QStringLiteral("A pasta \"%1\" não existe.").arg(shown);
    if (!info.isDir())
        return QStringLiteral("\"%1\" não é uma pasta.").arg(shown);
    return QString();
}

} // namespace CommandLine
