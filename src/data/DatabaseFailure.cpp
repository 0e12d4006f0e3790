#include "data/DatabaseFailure.h"

#include <QRegularExpression>

#include <QList>

#include <utility>

namespace DatabaseFailure {

namespace {

const QString CR = QStringLiteral("\r");

struct Sign {
    const char *text; // part of the engine's message, matched without regard to case
    Cause cause;
};

// Firebird 3 message texts, each with the status code it belongs to. Order
// matters: a dropped connection also says "Unable to complete network
// request", and a held file is reported as an I/O error of "lock".
const Sign Signs[] = {
    {"Error reading data from the connection", Cause::ConnectionLost}, // isc_net_read_err 335544726
    {"Error writing data to the connection", Cause::ConnectionLost},   // isc_net_write_err 335544727
    {"connection lost to database", Cause::ConnectionLost},            // isc_lost_db_connection 335544741
    {"connection shutdown", Cause::ConnectionLost},                    // isc_att_shutdown 335544856
    {"Unable to complete network request to host", Cause::Unreachable}, // isc_network_error 335544721
    {"Failed to establish a connection", Cause::Unreachable},          // isc_net_connect_err 335544722
    {"Failed to locate host machine", Cause::Unreachable},             // isc_net_lookup_err 335544704
    {"connection rejected by remote interface", Cause::Unreachable},   // isc_connect_reject 335544421
    {"Database already opened with engine instance", Cause::InUse},    // isc_already_opened 335545107
    {"is currently in use by another process", Cause::InUse},          // isc_file_in_use 335544791
    {"I/O error during \"lock\" operation", Cause::InUse},             // isc_io_error 335544344, lock
    {"Your user name and password are not defined", Cause::LoginRefused}, // isc_login 335544472
    {"Error occurred during login", Cause::LoginRefused},              // isc_login_error 335545106
    {"is not a valid database", Cause::Damaged},                       // isc_bad_db_format 335544323
    {"unsupported on-disk structure", Cause::Damaged},                 // isc_wrong_ods 335544379
    {"incompatible version of on-disk structure", Cause::Damaged},     // isc_badodsver 335544394
    {"database file appears corrupt", Cause::Damaged},                 // isc_db_corrupt 335544335
    {"database corrupted", Cause::Damaged},                            // isc_corrupt 335544404
    // A file shorter than a database header (an empty file) fails its first read.
    {"I/O error during \"read\" operation", Cause::Damaged},           // isc_io_error 335544344, read
};

bool has(const QString &text, const char *part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

QString detail(const QString &engineText)
{
    return CR + CR + QStringLiteral("Mensagem do banco de dados:") + CR + engineText;
}

} // namespace

QString engineText(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

Cause classify(const QString &engineText)
{
    for (const Sign &s : Signs)
        if (has(engineText, s.text))
            return s.cause;
    // isc_io_error on "open" followed by isc_io_open_err and the system's
    // ENOENT text: the only answer that means the file is not there.
    if (has(engineText, "I/O error during \"open\" operation") && has(engineText, "No such file or directory"))
        return Cause::Missing;
    return Cause::Other;
}

namespace {

QString headline(Cause cause, const QString &databaseName, const QString &engineText)
{
    const QString name = databaseName.isEmpty() ? QString() : QLatin1Char(' ') + databaseName;
    const QString base = QStringLiteral("Base de Dados do sistema") + name;
    const QString end = QStringLiteral(" !!! O Sistema será finalizado.");
    switch (cause) {
    case Cause::Missing:
        // The program's own words since ever, the file name glued to the "!!!".
        return databaseName.isEmpty()
                   ? QStringLiteral("Base de Dados do sistema não encontrada !!! O Sistema será finalizado.")
                   : QStringLiteral("Base de Dados do sistema não encontrada ") + databaseName
                         + QStringLiteral("!!! O Sistema será finalizado.");
    case Cause::InUse:
        return base + QStringLiteral(" em uso por outro programa, que a mantém aberta com acesso exclusivo") + end
               + detail(engineText);
    case Cause::LoginRefused:
        return QStringLiteral("Usuário e senha recusados pelo banco de dados ao abrir a ") + base + end
               + detail(engineText);
    case Cause::Damaged:
        return base + QStringLiteral(" danificada, ou o arquivo não é uma Base de Dados") + end + detail(engineText);
    case Cause::Unreachable:
    case Cause::ConnectionLost:
        // At start a dropped connection is a server that could not be reached.
        return QStringLiteral("Servidor da ") + base + QStringLiteral(" inacessível: não foi possível conectar")
               + end + detail(engineText);
    case Cause::Other:
        break;
    }
    return QStringLiteral("Não foi possível abrir a ") + base + end + detail(engineText);
}

} // namespace

QString openFailureMessage(Cause cause, const QString &databaseName, const QString &engineText, const Location &where)
{
    QString text = headline(cause, databaseName, engineText);
    const QList<std::pair<QString, QString>> lines = {
        {QStringLiteral("Arquivo de configuração: "), where.iniPath},
        {QStringLiteral("Chave: "), where.key},
        {QStringLiteral("Banco de dados: "), where.databasePath},
        {QStringLiteral("Causa: "), where.cause},
    };
    QString sep = CR + CR;
    for (const auto &[label, value] : lines) {
        if (value.isEmpty())
            continue;
        text += sep + label + value;
        sep = CR;
    }
    return text;
}

QString connectionLostMessage(const QString &engineText)
{
    return QStringLiteral("A conexão com o servidor do banco de dados foi perdida.") + CR
           + QStringLiteral("Verifique se o servidor está ligado e acessível pela rede e abra o sistema novamente.")
           + detail(engineText);
}

QString damagedMessage(const QString &databasePath, const QString &engineText)
{
    // The engine names the file it could not read: it may be another database than the host's.
    static const QRegularExpression named(QStringLiteral("for file \"([^\"]+)\""));
    const QRegularExpressionMatch m = named.match(engineText);
    return QStringLiteral("O banco de dados %1 está danificado: o servidor não consegue ler o arquivo (por exemplo, "
                          "um arquivo incompleto ou sobrescrito).")
               .arg(m.hasMatch() ? m.captured(1) : databasePath)
           + CR
           + QStringLiteral("Nada foi gravado e os arquivos do mês não foram substituídos. Restaure a cópia de "
                            "segurança mais recente do banco ou peça ao responsável pelo servidor que o verifique "
                            "(gfix -v -full) antes de gerar os arquivos.")
           + detail(engineText);
}

} // namespace DatabaseFailure
