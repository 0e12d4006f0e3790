/*
 * Maps path codes to folders. resolvePath reads the host INI's main section into ZeltKeys on every
 * call and hands them to a Resolver, which uses server() when Servidor is set and local()
 * otherwise. Year folders are "ARQ" followed by Ano, and arqMinus derives earlier years. Both
 * arqMinus and ensure record only the first error in the Resolver's error field, and resolve then
 * replaces the path with that message. Codes handled through ensure may create a folder as a side
 * effect.
 */
#include "config/PathResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

#include "config/IniFile.h"

QString cutAtZelt8(const QString &text)
{
    // Keeps the text before the first match (in any case), then appends the marker in upper case;
    // everything after the match is dropped.
    static const QString marker = QStringLiteral("ZELT_8");
    const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    return text.left(at) + marker;
}

namespace {

// The ZELT section as one call sees it.
struct ZeltKeys {
    QString ano;
    QString servidor;
    QString servidorTabdef;
    QString soServidor;
    QString caminhoBase;
    QString diretorioServidor;
    QString caminhoBaseTabdef;
    QString diretorioServidorTabdef;

    static ZeltKeys read(const QString &iniPath)
    {
        const IniFile ini(iniPath);
        const QString s = QStringLiteral("ZELT");
        ZeltKeys k;
        // A missing INI or key yields empty values, because IniFile returns the default.
        k.ano = ini.value(s, QStringLiteral("Ano"));
        k.servidor = ini.value(s, QStringLiteral("Servidor"));
        k.servidorTabdef = ini.value(s, QStringLiteral("ServidorTABDEF"));
        // A whitespace-only ServidorTABDEF counts as set here, whereas Diretorio_Servidor_TABDEF
        // below falls back when it is blank after trimming.
        if (k.servidorTabdef.isEmpty())
            k.servidorTabdef = k.servidor;
        // Only the exact upper-case value "LINUX" later switches server paths to '/'.
        k.soServidor = ini.value(s, QStringLiteral("SO_Servidor"), QStringLiteral("WINDOWS"));
        k.caminhoBase = ini.value(s, QStringLiteral("Caminho_Base_Dados"));
        k.diretorioServidor = ini.value(s, QStringLiteral("Diretorio_Servidor"));
        k.caminhoBaseTabdef = ini.value(s, QStringLiteral("Caminho_Base_Dados_TABDEF"));
        if (k.caminhoBaseTabdef.isEmpty())
            k.caminhoBaseTabdef = cutAtZelt8(k.caminhoBase);
        k.diretorioServidorTabdef = ini.value(s, QStringLiteral("Diretorio_Servidor_TABDEF"));
        if (k.diretorioServidorTabdef.trimmed().isEmpty())
            k.diretorioServidorTabdef = k.diretorioServidor;
        return k;
    }
};

// n of "DA", "DA<n>", "BA", "BA<n>": 1 when nothing follows the prefix; none
// when the code is something else.
std::optional<int> offsetAfter(const QString &code, const QString &prefix)
{
    if (!code.startsWith(prefix))
        return std::nullopt;
    // "DA" gives 1, "DA3" gives 3, "DA0" gives 0 (the current year), and "DAX" gives none.
    const QString rest = code.mid(prefix.size());
    if (rest.isEmpty())
        return 1;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(rest).hasMatch())
        return std::nullopt;
    bool ok = false;
    // toInt fails when the digits overflow an int, so that code is then not recognised.
    const int n = rest.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// 2, 3 or 4 for codes whose first three characters are "B2A", "B3A", "B4A".
std::optional<int> olderYearCode(const QString &code)
{
    // Only the first three characters count: "B2AXYZ" gives 2.
    const QString head = code.left(3);
    if (head == QLatin1String("B2A"))
        return 2;
    if (head == QLatin1String("B3A"))
        return 3;
    if (head == QLatin1String("B4A"))
        return 4;
    return std::nullopt;
}

class Resolver {
public:
    // c separates client-side paths and sep separates paths as the database server sees them.
    Resolver(const HostEnvironment &env, const ZeltKeys &keys)
        : k(keys), c(env.clientSeparator),
          sep(keys.soServidor == QLatin1String("LINUX") ? QStringLiteral("/") : QStringLiteral("\\")),
          // "\" is an ordinary file-name character off Windows: a Windows layout
          // tested on Linux must not leave oddly named folders behind.
          canCreate(c == QLatin1String("/") || c == QString(QDir::separator()))
    {
    }

    PathResult resolve(const QString &rawCode)
    {
        // Codes are matched without regard to case.
        const QString code = rawCode.toUpper();
        // An empty Servidor selects the local layout.
        const QString path = k.servidor.isEmpty() ? local(code) : server(code);
        // Any recorded error discards the path, even one that was fully built.
        if (!error.isEmpty())
            return {QString(), error};
        return {path, QString()};
    }

private:
    // Held by reference: the keys must outlive the Resolver, which in resolvePath lives only for
    // one expression.
    const ZeltKeys &k;
    const QString c;
    const QString sep;
    const bool canCreate;
    // Holds the first failure only; later failures keep it unchanged.
    QString error;

    // Ano is used untrimmed here, unlike in arqMinus.
    QString arq() const { return QStringLiteral("ARQ") + k.ano; }

    QString arqMinus(int n)
    {
        bool ok = false;
        // Ano "2014" with n=1 gives "ARQ2013"; a non-numeric Ano records an error and yields an
        // empty folder name.
        const int year = k.ano.trimmed().toInt(&ok);
        if (!ok) {
            if (error.isEmpty())
                error = QStringLiteral("'%1' não é um valor inteiro válido").arg(k.ano);
            return QString();
        }
        return QStringLiteral("ARQ") + QString::number(year - n);
    }

    QString ensure(const QString &folder)
    {
        // No disk access happens when creation is off or the folder already exists; mkdir creates
        // one level, so a missing parent becomes an error.
        if (!canCreate || QFileInfo(folder).isDir())
            return folder;
        if (!QDir().mkdir(folder) && error.isEmpty())
            error = QStringLiteral("Não é possível criar o diretório: ") + folder;
        return folder;
    }

    QString withSep(const QString &folder) const { return folder.endsWith(c) ? folder : folder + c; }

    QString tablesFolder(const QString &base) const
    {
        // With c "\", the base "D:\X" gives "D:\X\TABDEF\", and "D:\X\" gives the same result.
        return base.endsWith(c) ? base + QStringLiteral("TABDEF") + c : base + c + QStringLiteral("TABDEF") + c;
    }

    QString server(const QString &code)
    {
        const QString &ds = k.diretorioServidor;
        const QString &cb = k.caminhoBase;
        // Server-side form "server:path", joined with sep rather than c.
        const QString onServer = k.servidor + QLatin1Char(':') + cb;

        if (code == QLatin1String("D"))
            return ds + arq() + c;
        if (code == QLatin1String("B"))
            return onServer + arq() + sep;
        if (code == QLatin1String("TD"))
            return tablesFolder(cutAtZelt8(k.diretorioServidorTabdef));
        if (code == QLatin1String("TB")) {
            const QString base = k.servidorTabdef + QLatin1Char(':') + k.caminhoBaseTabdef;
            // Only a trailing backslash is tested, whatever sep is.
            if (k.caminhoBaseTabdef.endsWith(QLatin1Char('\\')))
                return base + QStringLiteral("TABDEF") + sep;
            return base + sep + QStringLiteral("TABDEF") + sep;
        }
        if (code == QLatin1String("BK"))
            return cb + arq() + sep;
        if (code == QLatin1String("BKA"))
            return cb + arqMinus(1) + sep;
        if (code == QLatin1String("BKT"))
            return cb + arq() + sep + QStringLiteral("TEMP") + sep;
        if (code == QLatin1String("BKAD"))
            return ensure(ds + arq() + c + QStringLiteral("BCK") + c);
        if (code == QLatin1String("BKAB")) {
            // Creates the client-side backup folder but returns the server-side path to it.
            ensure(ds + arq() + c + QStringLiteral("BCK") + c);
            return cb + arq() + sep + QStringLiteral("BCK") + sep;
        }
        if (code == QLatin1String("AP"))
            return ds;
        if (code == QLatin1String("TPD"))
            return ensure(ds + arq() + c + QStringLiteral("TEMP") + c);
        if (code == QLatin1String("TPB")) {
            ensure(ds + arq() + c + QStringLiteral("TEMP") + c);
            return cb + arq() + sep + QStringLiteral("TEMP") + sep;
        }
        if (code == QLatin1String("DE"))
            return ensure(ds + arq() + c + QStringLiteral("EXPORTA") + c);
        if (code == QLatin1String("DI"))
            return ensure(ds + arq() + c + QStringLiteral("IMPORTA") + c);
        if (code == QLatin1String("RTM"))
            return ensure(ds + QStringLiteral("RTM") + c);
        if (code == QLatin1String("EXE"))
            return withSep(cutAtZelt8(ds));
        // DA is tried before BA, and both before the three-character older-year codes.
        if (const auto n = offsetAfter(code, QStringLiteral("DA")))
            return ds + arqMinus(*n) + c;
        if (const auto n = offsetAfter(code, QStringLiteral("BA")))
            return onServer + arqMinus(*n) + sep;
        if (const auto n = olderYearCode(code))
            return onServer + arqMinus(*n) + sep;
        // An unknown code gives an empty path with no error, so ok() is true.
        return QString();
    }

    QString local(const QString &code)
    {
        const QString &cb = k.caminhoBase;

        // Locally, B, D and BK share one year folder.
        if (code == QLatin1String("B") || code == QLatin1String("D") || code == QLatin1String("BK"))
            return cb + arq() + c;
        if (code == QLatin1String("AP"))
            return cb;
        if (code == QLatin1String("BKAD") || code == QLatin1String("BKAB"))
            return ensure(cb + arq() + c + QStringLiteral("BCK") + c);
        if (code == QLatin1String("TPB") || code == QLatin1String("TPD"))
            return ensure(cb + arq() + c + QStringLiteral("TEMP") + c);
        if (code == QLatin1String("DE"))
            return ensure(cb + arq() + c + QStringLiteral("EXPORTA") + c);
        if (code == QLatin1String("DI"))
            return ensure(cb + arq() + c + QStringLiteral("IMPORTA") + c);
        if (code == QLatin1String("RTM"))
            return ensure(cb + QStringLiteral("RTM") + c);
        if (code == QLatin1String("EXE"))
            return withSep(cutAtZelt8(cb));
        if (const auto n = offsetAfter(code, QStringLiteral("BA")))
            return cb + arqMinus(*n) + c;
        if (const auto n = offsetAfter(code, QStringLiteral("DA")))
            return cb + arqMinus(*n) + c;
        if (const auto n = olderYearCode(code))
            return cb + arqMinus(*n) + c;
        // Every other code, "TD" and "TB" included, is the tables folder.
        return tablesFolder(cutAtZelt8(cb));
    }
};

} // namespace

PathResult resolvePath(const HostEnvironment &env, const QString &code)
{
    // zeltIniPath may copy the INI into the per-user folder on a terminal server.
    const ZeltKeys keys = ZeltKeys::read(zeltIniPath(env));
    return Resolver(env, keys).resolve(code);
}
