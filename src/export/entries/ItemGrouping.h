#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "export/entries/ItemKinds.h"

// The items of every kind from one read of the month's lines: the server
// evaluates each expression of the engine's column and grouping fragments
// line by line, and the client groups and orders the lines of an entry the
// way the item statement's GROUP BY and ORDER BY would, summing the amounts
// exactly. One statement replaces one per set of kinds.
class ItemGrouping {
public:
    // Null when a fragment holds something this cannot split into named
    // expressions (the item statements then read the items instead).
    static std::unique_ptr<ItemGrouping> of(const QString (&select)[22], const QString (&group)[22]);

    // Every distinct expression of the fragments, in the order of the
    // statement's columns X0, X1, ...
    const QStringList &expressions() const { return m_expressions; }

    // The items of kind among the lines of one entry read by
    // EntryStatements::itemLines, as the item statement gives them: same
    // columns and values, same order.
    QList<ItemRow> items(const ItemKind &kind, const QList<ItemRow> &lines) const;

    // A fragment split at its top-level commas; false when it cannot be.
    static bool split(const QString &fragment, QStringList *items);

private:
    struct KindColumns {
        QStringList selectNames; // the names the item statement gives its columns
        QList<int> selectColumns; // X index of each
        QList<int> groupColumns;  // X index of each grouping expression
        std::shared_ptr<const QHash<QString, int>> columns;
    };
    bool add(int code, const QString &select, const QString &group);
    int expressionIndex(const QString &expression);

    QStringList m_expressions;
    KindColumns m_kinds[22];
};
