/*
 * Loads three reference tables from XML data packets in a folder and answers lookups against them:
 * subelements are keyed by element and sub and hold a description, while fonte and aplicacao are
 * sets of codes. load resets a table's state before reading it, so a failed load leaves that table
 * empty and marked absent. loadAll stops at the first damaged table, whereas a missing table
 * simply stays absent.
 */
#include "court/CourtTables.h"

#include <QDir>
#include <QFileInfo>

#include "config/HostEnvironment.h"
#include "data/DataPacket.h"

namespace {

QString subKey(const QString &elemento, const QString &sub)
{
    // Both parts are trimmed on insert and on lookup: " 3390 " and "01 " give "3390|01".
    return elemento.trimmed() + QLatin1Char('|') + sub.trimmed();
}

} // namespace

QString CourtTables::fileName(Table table)
{
    switch (table) {
    case Sub:
        return QStringLiteral("VUVUD_SUBELEMDESP_2014.XML");
    case Fonte:
        return QStringLiteral("VUVUD_FONTE_RECURSO_2014.XML");
    case Aplicacao:
        return QStringLiteral("VUVUD_CODIGO_APLICACAO_2014.XML");
    }
    // Reached only for a value outside the enum; the result is then empty.
    return QString();
}

QString CourtTables::locate(const QString &folder, Table table)
{
    // An empty folder gives no path, and the current directory is not listed.
    if (folder.isEmpty())
        return QString();
    const QString name = findFileNoCase(folder, fileName(table));
    const QString path = QDir(folder).filePath(name);
    // Empty unless a regular file with that name exists.
    return QFileInfo(path).isFile() ? path : QString();
}

CourtTables::Load CourtTables::readTable(const QString &folder, const QString &fileName, const QStringList &needed,
                                         DataPacket *packet, QString *error)
{
    // Missing means that no file exists; Damaged means a file exists but could not be used.
    if (folder.isEmpty())
        return Load::Missing;
    const QString path = QDir(folder).filePath(findFileNoCase(folder, fileName));
    if (!QFileInfo(path).isFile())
        return Load::Missing;
    DataPacket read;
    // load's own message is passed through in *error.
    if (!read.load(path, error))
        return Load::Damaged;
    // The first required field that is absent is named, and the table counts as damaged.
    for (const QString &field : needed)
        if (read.fieldIndex(field) < 0) {
            if (error)
                *error = path + QStringLiteral(": o campo ") + field + QStringLiteral(" não existe no arquivo");
            return Load::Damaged;
        }
    *packet = std::move(read);
    return Load::Loaded;
}

CourtTables::Load CourtTables::load(const QString &folder, Table table, QString *error)
{
    // Reset first, so any return below leaves the table empty and absent.
    m_present[table] = false;
    m_rows[table] = 0;
    switch (table) {
    case Sub:
        m_sub.clear();
        break;
    case Fonte:
        m_fonte.clear();
        break;
    case Aplicacao:
        m_aplicacao.clear();
        break;
    }
    // The Sub table needs element, sub and description; the other two need code and description.
    const QStringList needed = table == Sub
                                   ? QStringList{QStringLiteral("ELEMENTO"), QStringLiteral("SUB"),
                                                 QStringLiteral("DESCRICAO")}
                                   : QStringList{QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")};
    DataPacket packet;
    const Load read = readTable(folder, fileName(table), needed, &packet, error);
    if (read != Load::Loaded)
        return read;
    for (int r = 0; r < packet.rows.size(); ++r) {
        if (table == Sub)
            m_sub.insert(subKey(packet.value(r, QStringLiteral("ELEMENTO")).toString(),
                                packet.value(r, QStringLiteral("SUB")).toString()),
                         packet.value(r, QStringLiteral("DESCRICAO")).toString().trimmed());
        else
            (table == Fonte ? m_fonte : m_aplicacao)
                .insert(packet.value(r, QStringLiteral("CODIGO")).toString().trimmed());
    }
    m_present[table] = true;
    // Counts packet rows, including any that repeat a key.
    m_rows[table] = int(packet.rows.size());
    return Load::Loaded;
}

bool CourtTables::loadAll(const QString &folder, QString *error)
{
    // Missing tables do not stop the loop; tables loaded before a damaged one stay loaded.
    for (int t = 0; t < TableCount; ++t)
        if (load(folder, Table(t), error) == Load::Damaged)
            return false;
    return true;
}

void CourtTables::clear()
{
    *this = CourtTables();
}

bool CourtTables::containsSub(const QString &elemento, const QString &sub) const
{
    return m_sub.contains(subKey(elemento, sub));
}

QString CourtTables::subDescription(const QString &elemento, const QString &sub) const
{
    return m_sub.value(subKey(elemento, sub));
}

bool CourtTables::containsFonte(const QString &codigo) const
{
    return m_fonte.contains(codigo.trimmed());
}

bool CourtTables::containsAplicacao(const QString &codigo) const
{
    return m_aplicacao.contains(codigo.trimmed());
}
