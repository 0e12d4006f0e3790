#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class RunContext;
class ItemContext;

// The twenty item writers of "LancamentosContabeis.xml" are one mechanism
// driven by a table: a writer is its kind code, engine kind, query shape,
// current-account element, children and checks. Nothing here runs SQL.

// Shape A groups the lines by the engine's columns only; shape B also by the
// unit that stands for the line (CODLO_TCE).
enum class ItemShape { A, B };

// One row of an item statement. Rows of one statement share their column map.
struct ItemRow {
    std::shared_ptr<const QHash<QString, int>> columns;
    QList<QVariant> values;

    // The value of a column, null when the statement has no such column.
    QVariant value(const QString &column) const
    {
        const int i = columns->value(column, -1);
        return i < 0 ? QVariant() : values.at(i);
    }
    QString text(const QString &column) const { return value(column).toString(); }
};

// What a child or a check sees of one item being written.
struct Item {
    const ItemRow &row;
    QString sequencia;    // entry number as text
    QString tipo;         // kind code, "(0)" to "(21)"
    QString empenho;      // the commitment number, for the commitment and payables kinds
    QString courtRevenue; // the court's revenue code, for the revenue kinds

    QString text(const QString &column) const { return row.text(column); }
    QVariant value(const QString &column) const { return row.value(column); }
};

struct ItemChild {
    QString element;
    // The text of the element; unused when it has children of its own.
    std::function<QString(const Item &, const ItemContext &)> value;
    QList<ItemChild> children;
};

struct ItemCheck {
    // The budget-class check looks at every row, zero or not.
    bool beforeZeroRule = false;
    std::function<void(const Item &, ItemContext &)> run;
};

// What a writer derives from a row before its checks and children.
enum class ItemExtra { None, Commitment, Revenue };

struct ItemKind {
    int code = 0;       // the number inside "(N)"
    QString writer;     // "ContaGenerica": names the writer in captions and traces
    QString element;    // current-account element, written with "cc:"
    int engineKind = 0; // the kind asked of the PCASP engine
    ItemShape shape = ItemShape::A;
    QString caption;    // status line while the writer runs
    ItemExtra extra = ItemExtra::None;
    QList<ItemChild> children; // "codigoContContabil" follows them, always
    QList<ItemCheck> checks;

    QString codeText() const { return QStringLiteral("(%1)").arg(code); }
};

// The writers of the codes "(0)" to "(21)", at their code's position.
const QList<ItemKind> &itemKinds();
// The writer of a code as ESPECIFIC gives it ("(7)"); null for any other text.
const ItemKind *itemKindOf(const QString &code);
