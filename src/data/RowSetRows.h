#pragma once

// The row set's own rows and journal, and the helpers its parts share: for
// the row set's sources only.

#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>
#include <QVariant>

#include "data/RowSet.h"

struct RowSet::Row {
    QList<QVariant> values;
    QList<QVariant> original; // as loaded or last saved; the key of UPDATE and DELETE
    UpdateStatus status = UpdateStatus::Unmodified;
    quint64 logSeq = 0; // order in the change log, 0 when not pending
};

// What a row was before an accepted change of the last apply pass.
struct RowSet::JournalEntry {
    Row *row = nullptr;
    std::unique_ptr<Row> removed; // an accepted deletion, out of the storage
    size_t position = 0;
    QList<QVariant> values;
    QList<QVariant> original;
    UpdateStatus status = UpdateStatus::Unmodified;
    quint64 logSeq = 0;
};

namespace RowSetDetail {

inline bool containsName(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

inline QString normalizedParam(const QString &name)
{
    return (name.startsWith(QLatin1Char(':')) ? name.mid(1) : name).toUpper();
}

// Null and a value are different even when the value is 0 or "".
inline bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

inline int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    return QString::compare(a.toString(), b.toString());
}

inline QString quoteIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

inline bool hasPlaceholder(const QString &sql, const QString &name)
{
    const QRegularExpression re(QLatin1Char(':') + QRegularExpression::escape(name)
                                    + QStringLiteral("(?![A-Za-z0-9_])"),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

inline QString dbMessage(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text() : db;
}

inline const QString NotFoundMessage = QStringLiteral("Record not found or changed by another user");

} // namespace RowSetDetail
