/*
 * Keeps the export's error log as rows ordered by SEQ and then ID, and saves it as a DataPacket
 * with six fixed fields. logError inserts in that order and refuses duplicates. load reads a
 * packet back and sorts it. reset clears the rows, deletes the old file and writes an empty log.
 * TraceLog collects reconciliation rows only while enabled and saves them to a packet of its own.
 */
#include "export/ErrorLog.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

DataPacketField field(const char *name, const char *type, int width, const char *subtype = "")
{
    DataPacketField f;
    f.name = QString::fromLatin1(name);
    f.type = QString::fromLatin1(type);
    f.width = width;
    f.subtype = QString::fromLatin1(subtype);
    return f;
}

QList<DataPacketField> logFields()
{
    return {
        field("SEQ", "i4", 0),
        field("STATUS", "string", 1),
        field("TIPO", "string", 60),
        field("ID", "string", 60),
        field("ERRO", "string", 256),
        field("SOLUCAO", "bin.hex", 0, "Text"),
    };
}

// This order drives both lower_bound and stable_sort. TIPO and ERRO are not compared.
bool lessBySeqId(const ErrorRow &a, const ErrorRow &b)
{
    if (a.seq != b.seq)
        return a.seq < b.seq;
    return a.id < b.id;
}

} // namespace

bool ErrorLog::logError(int seq, const QString &tipo, const QString &id, const QString &erro,
                        const QString &solucao)
{
    ErrorRow row;
    row.seq = seq;
    row.tipo = tipo;
    row.id = id;
    row.erro = erro;
    row.solucao = solucao;
    // Binary search keeps m_rows sorted. load sorts what it reads, so this still holds after a
    // load.
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row, lessBySeqId);
    // A second error with the same seq and id is dropped and returns false, even when its text
    // differs, and m_flag is left unchanged.
    if (it != m_rows.end() && it->seq == seq && it->id == id)
        return false;
    m_rows.insert(it, row);
    m_flag = true;
    return true;
}

DataPacket ErrorLog::toPacket() const
{
    DataPacket p;
    p.fields = logFields();
    for (const ErrorRow &r : m_rows)
        p.rows.append({r.seq, r.status, r.tipo, r.id, r.erro, r.solucao});
    return p;
}

bool ErrorLog::reset(const QString &programFolder, QString *error)
{
    m_rows.clear();
    const QString path = QDir(programFolder).filePath(fileName());
    // An existing file that cannot be deleted fails before anything is saved.
    if (QFile::exists(path) && !QFile::remove(path)) {
        if (error)
            *error = QStringLiteral("Não foi possível apagar ") + path;
        return false;
    }
    // Saving the now empty log makes sure the file exists after a reset.
    return save(programFolder, error);
}

bool ErrorLog::save(const QString &programFolder, QString *error) const
{
    return toPacket().save(QDir(programFolder).filePath(fileName()), error);
}

bool ErrorLog::load(const QString &path, QString *error)
{
    DataPacket p;
    if (!p.load(path, error))
        return false;
    QList<ErrorRow> rows;
    for (int i = 0; i < p.rows.size(); ++i) {
        ErrorRow r;
        r.seq = p.value(i, QStringLiteral("SEQ")).toInt();
        r.status = p.value(i, QStringLiteral("STATUS")).toString();
        r.tipo = p.value(i, QStringLiteral("TIPO")).toString();
        r.id = p.value(i, QStringLiteral("ID")).toString();
        r.erro = p.value(i, QStringLiteral("ERRO")).toString();
        r.solucao = p.value(i, QStringLiteral("SOLUCAO")).toString();
        rows.append(r);
    }
    // The stable sort keeps file order among equal keys. Duplicates read from a file are kept,
    // unlike in logError.
    std::stable_sort(rows.begin(), rows.end(), lessBySeqId);
    m_rows = rows;
    return true;
}

void TraceLog::logReconciliation(const QString &sequencia, const QString &natureza, double valor, const QString &obs,
                                 const QString &tipo, const QString &conta)
{
    if (!m_enabled)
        return;
    // conta is stored second so that it lands in the balco field of save's field list.
    m_rows.append({sequencia, conta, natureza, valor, tipo, obs});
}

bool TraceLog::save(const QString &path, QString *error) const
{
    DataPacket p;
    p.fields = {
        field("sequencia", "string", 10),
        field("balco", "string", 17),
        field("tiponaturezalancamento", "string", 1),
        field("valor", "r8", 0, "Money"),
        field("tipo", "string", 6),
        field("obs", "string", 80),
    };
    for (const TraceRow &r : m_rows)
        p.rows.append({r.sequencia, r.balco, r.tiponaturezalancamento, r.valor, r.tipo, r.obs});
    return p.save(path, error);
}

QString TraceLog::defaultPath()
{
    // A fixed file in the RR subfolder of the system temp directory.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("RR/LancamentoContabil.xml"));
}
