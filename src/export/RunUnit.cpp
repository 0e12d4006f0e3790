#include "export/RunUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

#include "base/CheckedFile.h"
#include "data/DatabaseFailure.h"
#include "data/FirebirdTransactions.h"
#include "data/ModuleSchema.h"
#include "data/ServerWatch.h"
#include "data/Sql.h"

namespace {

const QString StagingPrefix = QStringLiteral(".sagres-");

// A rename is durable only once the folder holding it is synced.
void syncFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder
                                                                                    : folder + QLatin1Char('/');
}

struct Marker {
    QString runId;
    QStringList publish;
    QStringList remove;
};

QByteArray markerText(const Marker &m)
{
    QByteArray text = "execucao=" + m.runId.toUtf8() + '\n';
    for (const QString &name : m.publish)
        text += "publicar=" + name.toUtf8() + '\n';
    for (const QString &name : m.remove)
        text += "remover=" + name.toUtf8() + '\n';
    return text;
}

bool readMarker(const QString &path, Marker *m)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        // A name is a bare file name: a marker never moves anything elsewhere.
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "execucao")
            m->runId = value;
        else if ((key == "publicar" || key == "remover") && !value.isEmpty() && !value.contains(QLatin1Char('/'))
                 && !value.contains(QLatin1Char('\\')) && value != QLatin1String("..") && value != QLatin1String("."))
            (key == "publicar" ? m->publish : m->remove) << value;
    }
    return !m->runId.isEmpty();
}

bool moveFile(const QString &from, const QString &to, QString *cause)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    if (ec && cause)
        *cause = QString::fromLocal8Bit(ec.message());
    return !ec;
}

// Puts a committed staged set in place. The set it replaces is gathered in
// the staging folder as it leaves, and becomes the month's previous set only
// once the new one stands. Safe to repeat after an interruption: a file
// already moved is no longer where it came from.
bool publish(const QString &staging, const QString &monthFolder, QStringList *removed, QString *error)
{
    Marker m;
    if (!readMarker(staging + RunUnit::markerName(), &m)) {
        if (error)
            *error = QStringLiteral("Marca do conjunto de arquivos ilegível em %1").arg(QDir::toNativeSeparators(staging));
        return false;
    }
    const QString previous = staging + QStringLiteral(".anterior/");
    QString cause;
    const auto keepPrevious = [&](const QString &name) {
        if (!QFileInfo::exists(monthFolder + name))
            return true;
        if (QDir().mkpath(previous) && moveFile(monthFolder + name, previous + name, &cause))
            return true;
        if (error)
            *error = QStringLiteral("Não foi possível guardar o arquivo anterior %1 da pasta %2: %3")
                         .arg(name, QDir::toNativeSeparators(monthFolder), cause);
        return false;
    };
    for (const QString &name : std::as_const(m.publish)) {
        const QString from = staging + name;
        if (!QFileInfo::exists(from))
            continue;
        if (!keepPrevious(name))
            return false;
        if (!moveFile(from, monthFolder + name, &cause)) {
            if (error)
                *error = QStringLiteral("Não foi possível colocar o arquivo %1 na pasta %2: %3")
                             .arg(name, QDir::toNativeSeparators(monthFolder), cause);
            return false;
        }
    }
    for (const QString &name : std::as_const(m.remove)) {
        if (!QFileInfo::exists(monthFolder + name))
            continue;
        if (!keepPrevious(name))
            return false;
        if (removed)
            *removed << name;
    }
    syncFolder(monthFolder);
    if (QFileInfo(previous).isDir() && !QDir(previous).isEmpty(QDir::Files | QDir::Hidden)) {
        const QString kept = monthFolder + RunUnit::previousSetName();
        if (QFileInfo::exists(kept) && !QDir(kept).removeRecursively()) {
            if (error)
                *error = QStringLiteral("Não foi possível substituir a pasta %1").arg(QDir::toNativeSeparators(kept));
            return false;
        }
        if (!moveFile(previous, kept, &cause)) {
            if (error)
                *error = QStringLiteral("Não foi possível guardar a exportação anterior em %1: %2")
                             .arg(QDir::toNativeSeparators(kept), cause);
            return false;
        }
    }
    syncFolder(monthFolder);
    QDir(staging).removeRecursively();
    syncFolder(monthFolder);
    return true;
}

QString busyMessage(int month, const QString &year, const QString &entity)
{
    return QStringLiteral("Outra exportação do mês %1/%2 da Entidade Contábil %3 está em andamento, nesta ou em outra "
                          "estação de trabalho.\rAguarde o término dela e gere os arquivos novamente.")
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year, entity);
}

} // namespace

RunUnit::RunUnit(const QSqlDatabase &db) : m_db(db)
{
}

RunUnit::~RunUnit()
{
    if (!m_finished)
        abandon();
    m_watch.reset();
}

QString RunUnit::entityKey(const QString &entity)
{
    QString key;
    for (const QChar c : entity.trimmed())
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            key += c;
    return key.left(30);
}

RunUnit::Start RunUnit::begin(int month, const QString &year, const QString &entity, const QString &monthFolder,
                              const QString &user, QString *error)
{
    m_month = month;
    m_year = year;
    m_entity = entity.trimmed().left(30);
    m_monthFolder = withSeparator(monthFolder);
    m_runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::chrono::milliseconds limit;
    if (!ServerWatch::waitLimitSetting(&limit, error))
        return Start::Failed;
    // The module's tables are made when the program starts, never here.
    *error = ModuleSchema::notReadyMessage(m_db);
    if (!error->isEmpty())
        return Start::Failed;

    const QString key = QStringLiteral("%1, %2").arg(month).arg(Sql::quote(m_entity));
    const QString where = QStringLiteral(" WHERE MES = %1 AND EMPRESA = %2").arg(month).arg(Sql::quote(m_entity));
    // The row of the month is written by the run's own transaction: a run
    // that fails leaves no row behind. The probe tells at once whether
    // another run holds the row, or is writing it for the first time.
    QString engine;
    switch (Firebird::probeNoWait(m_db,
                                  QStringLiteral("UPDATE OR INSERT INTO SAGRES_EXPORTACAO (MES, EMPRESA) VALUES (")
                                      + key + QStringLiteral(") MATCHING (MES, EMPRESA)"),
                                  &engine)) {
    case Firebird::NoWaitResult::Done:
        break;
    case Firebird::NoWaitResult::LockConflict:
        *error = busyMessage(month, year, m_entity);
        return Start::Busy;
    case Firebird::NoWaitResult::Failed:
        *error = reservationFailure(engine);
        return Start::Failed;
    }

    m_watch = std::make_unique<ServerWatch>(m_db, limit);
    bool started = false;
    {
        // The engine's own bound on every wait of the run, a second past the
        // watch's: the watch, which knows the table a write is waiting on,
        // ends the waits it sees first.
        const Firebird::LockTimeoutScope bounded(m_db, Firebird::wholeSecondsFor(limit.count()) + 1);
        started = m_db.transaction();
    }
    if (!started) {
        *error = QStringLiteral("Não foi possível iniciar a transação da exportação: ")
                 + m_db.driver()->lastError().text();
        return Start::Failed;
    }
    m_inTransaction = true;

    // The run committed last, as this transaction sees it before taking the lock.
    QString committed;
    {
        Sql::Query q(m_db);
        if (q.exec(QStringLiteral("SELECT EXECUCAO FROM SAGRES_EXPORTACAO") + where) && q.next())
            committed = q.value(0).toString().trimmed();
    }
    Sql::Query take(m_db);
    take.prepare(QStringLiteral("UPDATE OR INSERT INTO SAGRES_EXPORTACAO (MES, EMPRESA, EXECUCAO, USUARIO, INICIO) "
                                "VALUES (")
                 + key + QStringLiteral(", ?, ?, CURRENT_TIMESTAMP) MATCHING (MES, EMPRESA)"));
    take.bind(0, m_runId);
    take.bind(1, user.left(60));
    if (!take.exec()) {
        // Another run took the lock between the probe and here, or committed
        // after this transaction began: either way it ran at the same time.
        const QString why = take.lastError();
        bool busy = m_watch->timedOut();
        for (const char *sign : {"conflict", "deadlock", "lock time-out", "violation of PRIMARY or UNIQUE KEY"})
            busy = busy || why.contains(QLatin1String(sign), Qt::CaseInsensitive);
        abandon();
        *error = busy ? busyMessage(month, year, m_entity) : reservationFailure(why);
        return busy ? Start::Busy : Start::Failed;
    }
    settleStagedSets(m_monthFolder, entityKey(m_entity), committed);
    m_previousRunId = committed;
    return Start::Started;
}

QString RunUnit::reservationFailure(const QString &engineText) const
{
    if (DatabaseFailure::classify(engineText) == DatabaseFailure::Cause::Damaged)
        return DatabaseFailure::damagedMessage(m_db.databaseName(), engineText);
    return QStringLiteral("Não foi possível reservar a exportação do mês: ") + engineText;
}

void RunUnit::settleStagedSets(const QString &monthFolder, const QString &entityKey, const QString &committedId)
{
    const QString folder = withSeparator(monthFolder);
    const QString prefix = StagingPrefix + entityKey + QLatin1Char('-');
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList staged =
        dir.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : staged) {
        const QString staging = folder + name + QLatin1Char('/');
        const QString id = name.mid(prefix.size());
        Marker m;
        if (!committedId.isEmpty() && id == committedId && readMarker(staging + markerName(), &m) && m.runId == id)
            publish(staging, folder, nullptr, nullptr);
        else
            QDir(staging).removeRecursively();
    }
}

bool RunUnit::prepareFolders(QString *error)
{
    QDir dir;
    if (!QFileInfo(m_monthFolder).isDir()) {
        if (!dir.mkpath(m_monthFolder)) {
            *error = QStringLiteral("Não é possível criar o diretório: ") + m_monthFolder;
            return false;
        }
        m_createdMonthFolder = true;
    }
    const QString staging = m_monthFolder + StagingPrefix + entityKey(m_entity) + QLatin1Char('-') + m_runId;
    if (!dir.mkdir(staging)) {
        *error = QStringLiteral("Não é possível gravar no diretório: ") + m_monthFolder;
        return false;
    }
    m_staging = staging + QLatin1Char('/');
    // A folder that takes a directory may still refuse a file's bytes (a
    // full or read-only device): a few of them prove it before anything changes.
    QFile probe(m_staging + markerName());
    const bool written = probe.open(QIODevice::WriteOnly) && probe.write("teste\n") == 6 && probe.flush();
    const QString cause = probe.errorString();
    probe.close();
    probe.remove();
    if (!written) {
        *error = QStringLiteral("Não é possível gravar no diretório %1: %2")
                     .arg(QDir::toNativeSeparators(m_monthFolder), cause);
        return false;
    }
    return true;
}

bool RunUnit::finish(const QStringList &fileNames, QStringList *removed, QString *error)
{
    Marker m;
    m.runId = m_runId;
    for (const QString &name : fileNames)
        (QFileInfo::exists(m_staging + name) ? m.publish : m.remove) << name;
    if (!CheckedFile::writeFile(m_staging + markerName(), markerText(m), error))
        return false;
    syncFolder(m_staging);

    if (!m_db.commit()) {
        // The server may have committed before the answer was lost: the next
        // run of the month settles the staged set by the id it finds.
        *error = QStringLiteral("Não foi possível confirmar a exportação no banco de dados: ")
                 + m_db.driver()->lastError().text();
        m_db.rollback();
        m_inTransaction = false;
        m_keepStaging = true;
        return false;
    }
    m_inTransaction = false;
    m_finished = true;
    return publish(m_staging, m_monthFolder, removed, error);
}

void RunUnit::abandon()
{
    if (m_inTransaction) {
        m_db.rollback();
        m_inTransaction = false;
    }
    if (!m_keepStaging)
        dropStaging();
    if (m_createdMonthFolder) {
        QDir().rmdir(m_monthFolder); // only when nothing else came to be there
        m_createdMonthFolder = false;
    }
    m_finished = true;
}

void RunUnit::dropStaging()
{
    if (!m_staging.isEmpty())
        QDir(m_staging).removeRecursively();
    m_staging.clear();
}
