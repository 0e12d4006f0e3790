/*
 * Explains why a database file was not found by re-reading the host INI. fileFault judges the file
 * as a whole and keyFault judges a single key. explainMissingDatabase checks the file, then the
 * year key, then the path key, then the folder and file on disk, and stops at the first fault
 * while naming the key concerned. keyUsed follows the resolver's fallbacks so that the key named
 * is the one the path was built from.
 */
#include "config/ZeltIniFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "config/IniFile.h"

namespace {

const QString Section = QStringLiteral("ZELT");

QString keyName(const QString &key)
{
    // Prefixes the key with its bracketed section name for display.
    return QStringLiteral("[ZELT] ") + key;
}

// Of a key and the one it falls back to when empty, the one the path came from.
QString keyUsed(const IniFile &ini, const QString &key, const QString &fallback)
{
    // A whitespace-only value counts as empty, which selects the fallback.
    return ini.value(Section, key).trimmed().isEmpty() ? fallback : key;
}

// The fault of the file as a whole; empty when it has a [ZELT] section.
QString fileFault(const QString &path)
{
    QFile file(path);
    // Checked in order: existence, readability, blank content, then the section; the first failure
    // is returned.
    if (!file.exists())
        return QStringLiteral("o arquivo não existe");
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("o arquivo não pôde ser lido: ") + file.errorString();
    // A file holding only whitespace counts as empty.
    if (file.readAll().trimmed().isEmpty())
        return QStringLiteral("o arquivo está vazio");
    if (!IniFile(path).hasSection(Section))
        return QStringLiteral("o arquivo não tem a seção [ZELT]");
    return QString();
}

QString keyFault(const IniFile &ini, const QString &key)
{
    // contains tells an absent key apart from one that is present but empty.
    if (!ini.contains(Section, key))
        return QStringLiteral("a chave não existe no arquivo");
    if (ini.value(Section, key).trimmed().isEmpty())
        return QStringLiteral("a chave está vazia");
    return QString();
}

} // namespace

ZeltIniFault explainMissingDatabase(const HostEnvironment &env, const QString &code, const QString &databasePath)
{
    // Every code other than "TB", in any case, is treated as the host database.
    const bool host = code.compare(QLatin1String("TB"), Qt::CaseInsensitive) != 0;
    ZeltIniFault fault;
    fault.iniPath = zeltIniPath(env);
    const IniFile ini(fault.iniPath);
    // Same test as the resolver: a non-empty Servidor means the server layout.
    const bool server = !ini.value(Section, QStringLiteral("Servidor")).isEmpty();
    // The key that names the folder of the database.
    QString base = QStringLiteral("Caminho_Base_Dados");
    // Only TB through a server can use the TABDEF path key.
    if (!host && server)
        base = keyUsed(ini, QStringLiteral("Caminho_Base_Dados_TABDEF"), base);

    // Key named if the file itself is at fault.
    fault.key = keyName(host ? QStringLiteral("Ano") : base);
    fault.cause = fileFault(fault.iniPath);
    if (!fault.cause.isEmpty())
        return fault;
    if (host) {
        const QString ano = QStringLiteral("Ano");
        fault.cause = keyFault(ini, ano);
        static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
        // The value is trimmed first, so " 2014 " passes and "14" fails; the message quotes at
        // most 40 characters.
        if (fault.cause.isEmpty() && !year.match(ini.value(Section, ano).trimmed()).hasMatch())
            fault.cause = QStringLiteral("o ano deve ter quatro dígitos, não \"%1\"").arg(ini.value(Section, ano).left(40));
        if (!fault.cause.isEmpty())
            return fault;
    }
    fault.key = keyName(base);
    fault.cause = keyFault(ini, base);
    if (!fault.cause.isEmpty())
        return fault;

    // Through a server nothing on disk is checked, so the cause stays empty and both keys are
    // named.
    if (server) {
        const QString serverKey = host ? QStringLiteral("Servidor")
                                       : keyUsed(ini, QStringLiteral("ServidorTABDEF"), QStringLiteral("Servidor"));
        fault.key = keyName(serverKey) + QStringLiteral(" e ") + keyName(base);
        return fault;
    }
    const QFileInfo file(databasePath);
    const QString folder = QDir::toNativeSeparators(file.path());
    // The folder is checked before the file; when both exist the cause stays empty.
    if (!QFileInfo(file.path()).isDir())
        fault.cause = QStringLiteral("a pasta %1 não existe").arg(folder);
    else if (!file.exists())
        fault.cause = QStringLiteral("a pasta %1 não tem o arquivo %2").arg(folder, file.fileName());
    // For the host database the year key is named too, because the year forms part of the folder.
    if (host)
        fault.key += QStringLiteral(" e ") + keyName(QStringLiteral("Ano"));
    return fault;
}
