/*
 * Builds the demo installation on disk and fills its databases. generate() writes ZELT.INI,
 * deletes and recreates the host and PCASP Firebird databases from bundled DDL scripts, has
 * Demo::Builder fill the host, fills PCASP and writes the code tables, and collects file paths,
 * row counts and missing names along the way. Builder::run() wraps groups of generator steps in
 * begin()/finish(), one transaction per group. The table writers made by writer() live until the
 * next begin() or a successful finish(). A failed writer or a step error rolls back its group and
 * stops the run, and user index statistics are recomputed last.
 */
#include "demo/DemoGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

#include "config/IniFile.h"
#include "data/Connections.h"
#include "data/DbSettings.h"
#include "data/FirebirdAdmin.h"
#include "demo/DemoBuilder.h"

namespace Demo {

// Each writer is held by a unique_ptr, so the returned reference stays valid while m_writers
// grows. It dies when begin() or a successful finish() clears the list, so callers must not keep
// it across groups.
Demo::TableWriter &Builder::writer(const QString &table, const QStringList &columns)
{
    m_writers.push_back(std::make_unique<Demo::TableWriter>(m_db, table, columns));
    return *m_writers.back();
}

bool Builder::begin()
{
    // Clearing the writers frees the one m_journal points to, so the pointer is reset with them.
    // journalEntry() then makes a new journal writer inside the new transaction.
    m_writers.clear();
    m_journal = nullptr;
    return m_db.transaction();
}

bool Builder::finish(QString *error)
{
    // A step that fails outside the writers, as numberJournal() does, leaves its message in
    // m_stepError, and the whole group is undone.
    if (!m_stepError.isEmpty()) {
        m_db.rollback();
        *error = m_stepError;
        return false;
    }
    // Counts are added across groups, so a table written in two groups reports both. Each missing
    // name is kept once. The first writer that reports a failure rolls back everything the group
    // wrote.
    for (const auto &w : m_writers) {
        counts[w->table()] += w->count();
        for (const QString &m : w->missing())
            if (!missing.contains(m))
                missing << m;
        if (!w->ok()) {
            m_db.rollback();
            *error = w->error();
            return false;
        }
    }
    if (!m_db.commit()) {
        *error = m_db.lastError().text();
        return false;
    }
    m_writers.clear();
    m_journal = nullptr;
    return true;
}

// Linear search by code. An unknown code falls back to the first entity, so entitiesAndUnits()
// must have filled the list before this is called.
const Entity &Builder::entity(int code) const
{
    for (const Entity &e : m_entities)
        if (e.code == code)
            return e;
    return m_entities.front();
}

// Picks at random among the entity's accounts whose BALCO_TCE is not 111110100, the code banks()
// treats as the cash box. Entity 2 has only one such account, so it always gets that one.
const BankAccount &Builder::bankOf(int entityCode)
{
    QList<int> idx;
    for (int i = 0; i < m_banks.size(); ++i)
        if (m_banks.at(i).entity == entityCode && m_banks.at(i).balcoTce != QLatin1String("111110100"))
            idx << i;
    return m_banks.at(m_rng.pick(idx));
}

bool Builder::run(QString *error)
{
    // Each group is one transaction; the journal lines go with the facts they record.
    const QList<std::function<void()>> steps = {
        [this] { client(); entitiesAndUnits(); registers(); },
        [this] { budget(); },
        [this] { suppliers(); banks(); },
        [this] { execution(); },
        [this] { carriedOver(); },
        [this] { revenueAndTransfers(); closing(); },
        [this] { numberJournal(); },
    };
    // Registers and suppliers are committed before the facts that look them up. numberJournal()
    // runs as its own group only after every journal line has been committed.
    for (const auto &step : steps) {
        if (!begin()) {
            *error = m_db.lastError().text();
            return false;
        }
        step();
        if (!finish(error))
            return false;
    }
    return recomputeIndexStatistics(error);
}

bool Builder::recomputeIndexStatistics(QString *error)
{
    // Renumbering the journal left a back version of every line; the first
    // read of the whole table would clear them at the cost of a run being
    // measured. A host database is swept; the demo is read through once.
    {
        QSqlQuery q(m_db);
        // Only the success of this full read matters; the count itself is discarded.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM CONDIA_TCE")) || !q.next()) {
            *error = q.lastError().text();
            return false;
        }
    }
    // Indexes made on empty tables keep the selectivity of empty tables; the
    // server plans the loaded demo as it would a real host only after this.
    QStringList names;
    {
        QSqlQuery q(m_db);
        // Selects only rows whose flag is 0 or null. TRIM removes the blank padding that the
        // catalogue keeps on names.
        if (!q.exec(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            names << q.value(0).toString();
    }
    if (!m_db.transaction()) {
        *error = m_db.lastError().text();
        return false;
    }
    // All recomputations run in one transaction, which is rolled back at the first failure.
    for (const QString &name : names) {
        QSqlQuery q(m_db);
        QString quotedName = name;
        // Embedded double quotes are doubled so the name stays one quoted identifier, e.g. A"B is
        // sent as "A""B".
        quotedName.replace(QLatin1Char('"'), QLatin1String("\"\""));
        if (!q.exec(QStringLiteral("SET STATISTICS INDEX \"") + quotedName + QLatin1Char('"'))) {
            *error = q.lastError().text();
            m_db.rollback();
            return false;
        }
    }
    if (!m_db.commit()) {
        *error = m_db.lastError().text();
        return false;
    }
    return true;
}

} // namespace Demo

QString DemoGenerator::dataFolder(const QString &folder)
{
    // Example: folder C:/demo gives C:/demo/ARQ2014/, always with a trailing slash.
    return QDir(folder).absolutePath() + QStringLiteral("/ARQ") + QString::number(Year) + u'/';
}

QString DemoGenerator::tablesFolder(const QString &folder)
{
    // The tables live next to the "ZELT_8" folder when the base sits under one.
    QString base = QDir(folder).absolutePath() + u'/';
    // This is a first match and ignores case. /srv/zelt_8/base gives /srv/ZELT_8/TABDEF/, and
    // /srv/ZELT_80/x also matches and gives the same result. Without a match, /srv/base gives
    // /srv/base/TABDEF/.
    const int at = base.indexOf(QLatin1String("ZELT_8"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        base = base.left(at) + QStringLiteral("ZELT_8");
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + QStringLiteral("TABDEF/");
}

QString DemoGenerator::hostDatabasePath(const QString &folder)
{
    return dataFolder(folder) + QStringLiteral("ZELT") + QString::number(Year) + QStringLiteral(".FDB");
}

QString DemoGenerator::pcaspDatabasePath(const QString &folder)
{
    return tablesFolder(folder) + QStringLiteral("TCE_PCASP.FDB");
}

bool DemoGenerator::generate(const QString &folder, int scale, QString *error)
{
    m_files.clear();
    m_rowCounts.clear();
    m_missing.clear();
    // A caller may pass a null error, and this local string lets every later step write its
    // message without a check.
    QString dummy;
    if (!error)
        error = &dummy;
    if (scale < 1) {
        *error = QStringLiteral("scale must be 1 or more");
        return false;
    }
    const QString base = QDir(folder).absolutePath() + u'/';
    const QString data = dataFolder(folder);
    const QString tables = tablesFolder(folder);
    for (const QString &dir : {base, data, tables})
        if (!QDir().mkpath(dir)) {
            *error = QStringLiteral("cannot create folder ") + dir;
            return false;
        }

    IniFile ini(base + QStringLiteral("ZELT.INI"));
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Ano"), QString::number(Year));
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Servidor"), QString());
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Caminho_Base_Dados"), base);
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("SO_Servidor"), QStringLiteral("WINDOWS"));
    ini.setValue(QStringLiteral("TCEPI"), QStringLiteral("BLOCO_NOTAS"), QString());
    if (!ini.save()) {
        *error = QStringLiteral("cannot write ") + ini.path();
        return false;
    }
    m_files << ini.path();

    const DbSettings settings = DbSettings::fromEnvironment();
    const QString host = hostDatabasePath(folder);
    const QString pcasp = pcaspDatabasePath(folder);
    // Old databases are deleted so both are built from the scripts alone. A file that cannot be
    // removed stops the run before anything is created.
    for (const QString &db : {host, pcasp})
        if (QFileInfo::exists(db) && !QFile::remove(db)) {
            *error = QStringLiteral("cannot replace ") + db;
            return false;
        }
    const QString hostDdl = FirebirdAdmin::bundledScript(QStringLiteral("host.sql"));
    const QString pcaspDdl = FirebirdAdmin::bundledScript(QStringLiteral("pcasp.sql"));
    if (hostDdl.trimmed().isEmpty() || pcaspDdl.trimmed().isEmpty()) {
        *error = QStringLiteral("the database scripts are not available in this build");
        return false;
    }
    FirebirdAdmin::Result made = FirebirdAdmin::createDatabase(host, {hostDdl}, settings);
    if (!made.ok) {
        *error = QStringLiteral("cannot create ") + host + QStringLiteral(": ") + made.output;
        return false;
    }
    made = FirebirdAdmin::createDatabase(pcasp, {pcaspDdl}, settings);
    if (!made.ok) {
        *error = QStringLiteral("cannot create ") + pcasp + QStringLiteral(": ") + made.output;
        return false;
    }

    {
        // The braces end each connection object before its file is added to m_files. The two
        // connections use different names.
        Connections::Scoped conn(QStringLiteral("demo-host"), host, settings);
        if (!conn.isOpen()) {
            *error = conn.error();
            return false;
        }
        Demo::Builder b(conn.db(), scale);
        if (!b.run(error))
            return false;
        for (auto it = b.counts.begin(); it != b.counts.end(); ++it)
            m_rowCounts[it.key()] += it.value();
        m_missing << b.missing;
    }
    m_files << host;
    {
        Connections::Scoped conn(QStringLiteral("demo-pcasp"), pcasp, settings);
        if (!conn.isOpen()) {
            *error = conn.error();
            return false;
        }
        if (!Demo::fillPcasp(conn.db(), &m_rowCounts, &m_missing, error))
            return false;
    }
    m_files << pcasp;
    if (!Demo::writeCodeTables(tables, &m_files, error))
        return false;
    // Builder and fillPcasp() append missing names independently, so duplicates are removed once
    // at the end.
    m_missing.removeDuplicates();
    return true;
}
