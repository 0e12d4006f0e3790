/*
 * Loads one court code list from the tables folder and answers lookups on it. load() reads the
 * file through CourtTables::readTable into a DataPacket and copies the fields from fields() as
 * trimmed text into a read-only RowSet. In the same pass it fills the lookup tables: revenue lists
 * key descriptions by CODIGO and keep an upper-cased index for case-free search, while sub-element
 * lists key descriptions by "ELEMENTO|SUB" and collect the set of elements. Every lookup answers
 * false or empty until a load succeeds.
 */
#include "relations/ReferenceList.h"

#include "config/PathResolver.h"
#include "data/DataPacket.h"

namespace {

// Both parts are trimmed before joining, so (" 31 ", "01") and ("31", " 01") give the same key
// "31|01".
QString subKey(const QString &elemento, const QString &sub)
{
    return elemento.trimmed() + QLatin1Char('|') + sub.trimmed();
}

} // namespace

ReferenceList::ReferenceList(Kind kind) : m_kind(kind) {}

QString ReferenceList::fileName() const
{
    return m_kind == Kind::Revenue ? QStringLiteral("VUVUD_RECEITAORC_2014.XML")
                                   : CourtTables::fileName(CourtTables::Sub);
}

QStringList ReferenceList::fields() const
{
    if (m_kind == Kind::Revenue)
        return {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")};
    return {QStringLiteral("ELEMENTO"), QStringLiteral("SUB"), QStringLiteral("DESCRICAO")};
}

QString ReferenceList::tablesFolder(const HostEnvironment &env)
{
    const PathResult td = resolvePath(env, QStringLiteral("TD"));
    return td.ok() ? td.path : QString();
}

ReferenceList::Load ReferenceList::load(const QString &folder, QString *error)
{
    // Clearing first means a missing or failed read leaves nothing from an earlier load behind.
    clear();
    DataPacket packet;
    const QStringList names = fields();
    const Load read = CourtTables::readTable(folder, fileName(), names, &packet, error);
    if (read != Load::Loaded)
        return read;
    // The columns follow the order of fields(), so values.at(0), at(1) and at(2) are CODIGO and
    // DESCRICAO, or ELEMENTO, SUB and DESCRICAO.
    QList<int> columns;
    for (const QString &f : names)
        columns << packet.fieldIndex(f);
    QList<QStringList> rows;
    rows.reserve(packet.rows.size());
    for (const QList<QVariant> &r : std::as_const(packet.rows)) {
        QStringList values;
        for (int c : columns)
            values << r.value(c).toString().trimmed();
        if (m_kind == Kind::Revenue) {
            // A code listed twice keeps the description of its last row, because insert replaces.
            // The row set below still holds both rows.
            m_descriptions.insert(values.at(0), values.at(1));
            m_upperCodes.insert(values.at(0).toUpper(), values.at(0));
        } else {
            m_descriptions.insert(subKey(values.at(0), values.at(1)), values.at(2));
            m_elements.insert(values.at(0));
        }
        rows << values;
    }
    m_rows.openRows(names, rows);
    m_loaded = true;
    return Load::Loaded;
}

void ReferenceList::clear()
{
    m_loaded = false;
    m_rows.close();
    m_descriptions.clear();
    m_upperCodes.clear();
    m_elements.clear();
}

bool ReferenceList::containsCode(const QString &codigo) const
{
    return m_descriptions.contains(codigo.trimmed());
}

QString ReferenceList::description(const QString &codigo) const
{
    return m_descriptions.value(codigo.trimmed());
}

// The text is upper-cased but not trimmed. The result is the code as the list spells it, so "abc"
// finds a listed "Abc".
QString ReferenceList::findCodeNoCase(const QString &text) const
{
    return m_upperCodes.value(text.toUpper());
}

bool ReferenceList::containsSub(const QString &elemento, const QString &sub) const
{
    return m_descriptions.contains(subKey(elemento, sub));
}

QString ReferenceList::subDescription(const QString &elemento, const QString &sub) const
{
    return m_descriptions.value(subKey(elemento, sub));
}

bool ReferenceList::hasElement(const QString &elemento) const
{
    // This is true for an element with at least one listed sub-element, whatever SUB it has.
    return m_elements.contains(elemento.trimmed());
}
