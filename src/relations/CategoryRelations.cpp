/*
 * Keeps the SAGRES code of each economic category used by expense records, shows a description for
 * it from the loaded reference list, and writes the codes back in batches. m_rows holds the
 * categories read by statement(); edits to a code are only posted to the set, while m_descriptions
 * caches the text shown for each CATEC. setCode, pick and clearCode all go through store(), which
 * posts one value and records a description. save() groups the rows by element and sub-element,
 * writes them with batched UPDATEs in one named transaction, then drops the set's pending updates.
 * loadList must run before open(), otherwise no row gets a description.
 */
#include "relations/CategoryRelations.h"

#include <QMap>

#include "data/Sql.h"
#include "data/HostDatabase.h"

namespace {

const QString CodTce = QStringLiteral("COD_TCE");
const QString Catec = QStringLiteral("CATEC");
const QString Elemento = QStringLiteral("ELEMENTO");
const QString Desdobro = QStringLiteral("DESDOBRO");

// Pairs written by one statement; keeps the statement well below the
// server's limits on length and parameters.
constexpr int PairsPerStatement = 100;

} // namespace

// m_list is set up for the sub-element list; loadList() fills it later.
CategoryRelations::CategoryRelations(HostDatabase &dm) : m_dm(dm), m_rows(dm.connection()), m_list(ReferenceList::Kind::SubElement)
{
    // Codes are written by the window's own statements, never by the set.
    m_rows.setKeyFields({Catec});
    m_rows.setDisplayOnlyFields({Catec, Elemento, Desdobro, QStringLiteral("NOME")});
}

// The first branch takes the categories of ordinary (EXTRA = 'N') expense cards; the second takes
// the previous categories (CATEC_ANT) of expenses with any card. UNION drops categories found by
// both, and the result is ordered by CATEC, then ELEMENTO.
QString CategoryRelations::statement()
{
    return QStringLiteral("SELECT DISTINCT\n"
                          " TABCATEC.CATEC,\n"
                          " TABCATEC.ELEMENTO,\n"
                          " TABCATEC.DESDOBRO,\n"
                          " TABCATEC.NOME,\n"
                          " TABCATEC.COD_TCE\n"
                          "FROM TABCATEC\n"
                          "INNER JOIN DESPES ON DESPES.CATEC = TABCATEC.CATEC\n"
                          "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA\n"
                          "WHERE (DESDIS.EXTRA = 'N')\n"
                          "UNION\n"
                          "SELECT DISTINCT\n"
                          " TABCATEC.CATEC,\n"
                          " TABCATEC.ELEMENTO,\n"
                          " TABCATEC.DESDOBRO,\n"
                          " TABCATEC.NOME,\n"
                          " TABCATEC.COD_TCE\n"
                          "FROM TABCATEC\n"
                          "INNER JOIN DESPES ON DESPES.CATEC_ANT= TABCATEC.CATEC\n"
                          "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA\n"
                          "ORDER BY 1,2");
}

bool CategoryRelations::isEmptyCode(const QString &code)
{
    return code.isEmpty() || code == QStringLiteral(" . .  .  .");
}

QString CategoryRelations::subElement(const QString &code)
{
    // Takes three characters from index 10. A code shorter than 13 characters yields a shorter or
    // empty sub-element, and that shorter value is what gets checked against the list.
    return code.mid(10, 3);
}

ReferenceList::Load CategoryRelations::loadList(QString *error)
{
    return m_list.load(ReferenceList::tablesFolder(m_dm.environment()), error);
}

bool CategoryRelations::open(QString *error)
{
    // Clearing first means a reopen drops entries for categories no longer listed. Only rows whose
    // code is Listed get a description, so rows with an empty or unlisted code, and every row when
    // the list is not loaded, show an empty one.
    m_descriptions.clear();
    m_rows.setStatement(statement());
    if (!m_rows.open()) {
        *error = m_rows.lastError();
        return false;
    }
    for (int r = 0; r < m_rows.rowCount(); ++r)
        if (check(r) == CodeCheck::Listed) {
            const QString code = m_rows.value(r, m_rows.fieldIndex(CodTce)).toString();
            m_descriptions.insert(m_rows.value(r, m_rows.fieldIndex(Catec)).toString(),
                                  m_list.subDescription(m_rows.value(r, m_rows.fieldIndex(Elemento)).toString(),
                                                        subElement(code)));
        }
    return true;
}

QString CategoryRelations::description(int row) const
{
    return m_descriptions.value(m_rows.value(row, m_rows.fieldIndex(Catec)).toString());
}

CategoryRelations::CodeCheck CategoryRelations::check(int row) const
{
    // The order of the tests decides the result. An empty code is Empty even when no list is
    // loaded; a non-empty code with no list is NoList; only then is the list searched with the
    // row's ELEMENTO and the code's sub-element.
    const QString code = m_rows.value(row, m_rows.fieldIndex(CodTce)).toString();
    if (isEmptyCode(code))
        return CodeCheck::Empty;
    if (!m_list.isLoaded())
        return CodeCheck::NoList;
    return m_list.containsSub(m_rows.value(row, m_rows.fieldIndex(Elemento)).toString(), subElement(code))
               ? CodeCheck::Listed
               : CodeCheck::Unlisted;
}

bool CategoryRelations::store(const QVariant &code, const QString &description)
{
    // Works on the current row and returns false for a closed or empty set. If edit, setValue or
    // post fails, the edit is cancelled and the row keeps its old value. The description is
    // recorded under the CATEC read before the edit, and only on success.
    if (!m_rows.isOpen() || m_rows.isEmpty())
        return false;
    const QString catec = m_rows.value(Catec).toString();
    if (!m_rows.edit() || !m_rows.setValue(CodTce, code) || !m_rows.post()) {
        m_rows.cancel();
        return false;
    }
    m_descriptions.insert(catec, description);
    return true;
}

CategoryRelations::CodeCheck CategoryRelations::setCode(const QString &code)
{
    // The old description is passed to store(), so the cache stays as it was until the check below
    // decides. If store() fails, the result is NoList.
    const QString before = description(m_rows.position());
    if (!store(isEmptyCode(code) ? QVariant() : QVariant(code), before))
        return CodeCheck::NoList;
    const CodeCheck c = check(m_rows.position());
    const QString catec = m_rows.value(Catec).toString();
    // An empty code clears the description only when the list is loaded. An Unlisted code, or a
    // missing list, keeps the previous description.
    if (c == CodeCheck::Empty && m_list.isLoaded())
        m_descriptions.insert(catec, QString());
    else if (c == CodeCheck::Listed)
        m_descriptions.insert(catec, m_list.subDescription(m_rows.value(Elemento).toString(), subElement(code)));
    return c;
}

bool CategoryRelations::pick(const QString &sub, const QString &description)
{
    // The stored code is the first 10 characters of CATEC followed by sub. The given description
    // is cached as is, without consulting the list.
    return store(m_rows.value(Catec).toString().left(10) + sub, description);
}

bool CategoryRelations::clearCode()
{
    return store(QVariant(), QString());
}

bool CategoryRelations::save(QString *error)
{
    // A closed or empty set has nothing to write and counts as success; otherwise any pending edit
    // is posted first.
    if (!m_rows.isOpen() || m_rows.isEmpty())
        return true;
    if (!m_rows.post()) {
        *error = m_rows.lastError();
        return false;
    }
    // (ELEMENTO, DESDOBRO) -> code of the last listed row that has them.
    QList<QPair<QString, QString>> order;
    // order keeps each pair in first-seen order, while codes keeps the value of the last row with
    // that pair. If two categories of the same element and sub-element carry codes A and then B,
    // both get B.
    QMap<QPair<QString, QString>, QVariant> codes;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        const QPair<QString, QString> pair{m_rows.value(r, m_rows.fieldIndex(Elemento)).toString(),
                                           m_rows.value(r, m_rows.fieldIndex(Desdobro)).toString()};
        const QString code = m_rows.value(r, m_rows.fieldIndex(CodTce)).toString();
        if (!codes.contains(pair))
            order << pair;
        codes.insert(pair, isEmptyCode(code) ? QVariant() : QVariant(code));
    }
    TransactionGuard guard(m_dm.connection(), QStringLiteral("SAGRES_CATEC"));
    if (!guard.lastError().isEmpty()) {
        *error = guard.lastError();
        return false;
    }
    // With 250 pairs, the loop runs three statements covering 100, 100 and 50 pairs.
    for (int from = 0; from < order.size(); from += PairsPerStatement) {
        const int to = qMin(int(order.size()), from + PairsPerStatement);
        QString cases, where;
        QVariantList values, keys;
        for (int i = from; i < to; ++i) {
            const auto &pair = order.at(i);
            // Each pair adds three placeholders to the CASE and two to the WHERE, so a full batch
            // binds 500 values. Values are bound before keys because the CASE text comes before
            // the WHERE.
            cases += QStringLiteral(" WHEN ELEMENTO = ? AND DESDOBRO = ? THEN CAST(? AS VARCHAR(14))");
            values << pair.first << pair.second << codes.value(pair);
            where += (i == from ? QStringLiteral("(ELEMENTO = ? AND DESDOBRO = ?)")
                                : QStringLiteral(" OR (ELEMENTO = ? AND DESDOBRO = ?)"));
            keys << pair.first << pair.second;
        }
        Sql::Query q(m_dm.connection());
        if (!q.prepare(QStringLiteral("UPDATE TABCATEC SET COD_TCE = CASE") + cases + QStringLiteral(" END WHERE ")
                       + where)) {
            *error = q.lastError();
            return false;
        }
        int position = 0;
        for (const QVariant &v : values + keys)
            q.bind(position++, v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : v);
        if (!q.exec()) {
            *error = q.lastError();
            return false;
        }
    }
    if (!guard.commit()) {
        *error = guard.lastError();
        return false;
    }
    // After the commit, the set's cached updates are discarded, because the UPDATEs above wrote
    // the rows rather than the set.
    m_rows.cancelUpdates();
    return true;
}

QString CategoryRelations::savedMessage()
{
    return QStringLiteral("Arquivos alterados com sucesso!");
}

QString CategoryRelations::unlistedMessage()
{
    return QStringLiteral("Categorias Econômicas não encontrada na tabela do TCE-PI!");
}

QString CategoryRelations::unlistedCaption()
{
    return QStringLiteral("Atenção");
}
