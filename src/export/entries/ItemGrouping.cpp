/*
 * Rebuilds on the client the items that the item statements would return, from lines read once
 * with every fragment expression evaluated as a column X0, X1, and so on. `of` splits each kind's
 * select and grouping fragments into expressions. It merges equal expressions through
 * expressionIndex and records, per kind, which X columns form the key and which are copied out;
 * any fragment it cannot split or name makes it return null. `items` then keeps one entry's lines
 * of a kind, holds groups sorted by key under compareValue's ordering, sums each group's nets
 * exactly as scaled integers and renders the rounded cents as the server's text. LineColumn must
 * follow the order in which itemLines selects its own columns.
 */
#include "export/entries/ItemGrouping.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <limits>

#include "data/Sql.h"
#include "base/ValueTypes.h"
#include "export/RunContext.h"
#include "export/entries/EntrySource.h"
#include "export/entries/TextOrder.h"

namespace {

// Positions of the line statement's own columns; the expressions follow.
enum LineColumn { Seq, Especific, ComEmpresa, CodloEmpresa, CodloTce, ValorLinha, FirstExpression };

bool isIntegral(const QVariant &v)
{
    return isIntegerType(v.typeId());
}

bool isNumber(const QVariant &v)
{
    return isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// As the server orders and groups one column: null first, numbers by value,
// dates and times in time, texts as the host's collation compares them.
int compareValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Two integers are compared as qint64, so values past a double's 53-bit mantissa keep their
    // order; an integer against a floating value falls to doubles below.
    if (isIntegral(a) && isIntegral(b)) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Anything else, mixed types included, such as a date against a text, is compared as text
    // through compareHostText.
    return compareHostText(a.toString(), b.toString());
}

int compareKeys(const QList<QVariant> &a, const QList<QVariant> &b)
{
    // Keys of one kind all have the same length (the unit column, then the same grouping columns),
    // so walking a's size stays within b.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (const int c = compareValue(a.at(i), b.at(i)); c != 0)
            return c;
    return 0;
}

// One item: the key it is grouped and ordered by, its first line and the
// sum of its lines' nets in units of their last decimal.
struct Group {
    QList<QVariant> key;
    // The group's first line, whose entry, kind code, unit and select columns fill the item row;
    // it points into the caller's list of lines.
    const ItemRow *line = nullptr;
    // For example, 12.34 plus 0.5 gives digits 1284 at scale 2.
    qint64 digits = 0;
    int scale = 0;
};

qint64 power10(int n)
{
    // n is at most 18 here, because addNet rejects larger scales, so 10^18 still fits in qint64.
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

void addNet(Group *g, const ItemRow &line)
{
    const QString text = line.values.at(ValorLinha).toString();
    qint64 digits = 0;
    int scale = 0;
    // The scale must stay within what power10 can raise, so a text that does not parse or has more
    // than 18 decimals fails the run.
    if (!parseDecimal(text, &digits, &scale) || scale > 18)
        throw RunFailure{QStringLiteral("Valor inválido no diário: ") + text};
    // Lines of one statement share a scale; should they not, the sum takes the finer.
    if (scale != g->scale) {
        // Example: a group at 1234 with scale 2 meets a line at 5 with scale 1. The target is 2,
        // the line becomes 50 and the sum is 1284 at scale 2. Each widening is checked before the
        // multiplication.
        const int to = std::max(scale, g->scale);
        const auto widen = [to](qint64 v, int from) {
            const qint64 p = power10(to - from);
            if (v != 0 && std::abs(v) > std::numeric_limits<qint64>::max() / p)
                throw RunFailure{QStringLiteral("Estouro aritmético na soma dos valores de um item")};
            return v * p;
        };
        g->digits = widen(g->digits, g->scale);
        digits = widen(digits, scale);
        g->scale = to;
    }
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // The sum is kept within ±max rather than down to min, so cents and centsText can negate it.
    if ((digits > 0 && g->digits > max - digits) || (digits < 0 && g->digits < -max - digits))
        throw RunFailure{QStringLiteral("Estouro aritmético na soma dos valores do lançamento ")
                         + line.values.at(Seq).toString()};
    g->digits += digits;
}

// The sum in cents as the server's cast to two decimals rounds it: half away from zero.
qint64 cents(const Group &g)
{
    // A coarse scale only gains digits: 5 at scale 0 is 500 cents.
    if (g.scale <= 2)
        return g.digits * power10(2 - g.scale);
    const qint64 unit = power10(g.scale - 2);
    const qint64 v = g.digits < 0 ? -g.digits : g.digits;
    // Rounds the magnitude, then restores the sign. Example: -12345 at scale 3 gives unit 10,
    // quotient 1234 and remainder 5. Since 5 >= 10 - 5 it rounds up to 1235, so the result is
    // -1235, which is -12.35.
    const qint64 r = v / unit + (v % unit >= unit - v % unit ? 1 : 0);
    return g.digits < 0 ? -r : r;
}

// The text the server gives a NUMERIC(14,2) cast to VARCHAR: "-0.50", "0.00".
QString centsText(qint64 c)
{
    // Takes the magnitude without negating c itself, which also holds for the lowest qint64. For
    // example, -50 gives "-0.50".
    const quint64 a = c < 0 ? quint64(-(c + 1)) + 1 : quint64(c);
    return (c < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.')
           + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

// An item of a fragment: its expression and the name the statement gives it.
bool nameOf(const QString &item, QString *expression, QString *name)
{
    // Captures the expression before a trailing AS and the alias, either quoted or a bare
    // identifier.
    static const QRegularExpression aliased(QStringLiteral("^(.*\\S)\\s+AS\\s+(\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_$]*)$"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*\\.([A-Za-z_][A-Za-z0-9_$]*)$"));
    const QRegularExpressionMatch m = aliased.match(item);
    if (m.hasMatch()) {
        // The AS must stand outside parentheses: CAST(x AS INTEGER) is no alias.
        QStringList parts;
        if (ItemGrouping::split(m.captured(1), &parts) && parts.size() == 1
            && m.captured(1).count(QLatin1Char('(')) == m.captured(1).count(QLatin1Char(')'))) {
            *expression = m.captured(1).trimmed();
            // A quoted alias keeps its case; a bare one is upper-cased, as SQL folds unquoted
            // identifiers.
            const QString alias = m.captured(2);
            *name = alias.startsWith(QLatin1Char('"')) ? alias.mid(1, alias.size() - 2) : alias.toUpper();
            return true;
        }
    }
    // Without an alias, only a qualified table.column is accepted, and it is named by its column:
    // A.valor gives VALOR.
    const QRegularExpressionMatch c = column.match(item);
    if (!c.hasMatch())
        return false; // the server's own name for an expression is not ours to guess
    *expression = item;
    *name = c.captured(1).toUpper();
    return true;
}

QString normalised(const QString &expression)
{
    // Only whitespace is collapsed: "A.X  + 1" and "A.X + 1" share one X column, while a
    // difference in case still makes two.
    return expression.simplified();
}

} // namespace

bool ItemGrouping::split(const QString &fragment, QStringList *items)
{
    items->clear();
    // Commas split only at depth zero and outside quotes; a doubled quote closes and reopens, so
    // it stays inside the text. Example: "A, CAST(B AS INT), 'x,y'" gives three items.
    int depth = 0;
    QChar quote;
    QString current;
    for (const QChar c : fragment) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                return false;
        } else if (c == QLatin1Char(',') && depth == 0) {
            if (current.trimmed().isEmpty())
                return false;
            items->append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // An empty item, unbalanced parentheses or an open quote reject the whole fragment.
    if (depth != 0 || !quote.isNull() || current.trimmed().isEmpty())
        return false;
    items->append(current.trimmed());
    return true;
}

std::unique_ptr<ItemGrouping> ItemGrouping::of(const QString (&select)[22], const QString (&group)[22])
{
    auto g = std::unique_ptr<ItemGrouping>(new ItemGrouping);
    // Both arrays are indexed by kind code. One kind that fails discards the whole grouping, so
    // every kind is read the same way.
    for (const ItemKind &k : itemKinds())
        if (!g->add(k.code, select[k.code], group[k.code]))
            return nullptr;
    return g;
}

int ItemGrouping::expressionIndex(const QString &expression)
{
    const QString key = normalised(expression);
    // The position in m_expressions is the X index that itemLines gives the expression, so entries
    // are only ever appended.
    qsizetype i = m_expressions.indexOf(key);
    if (i < 0) {
        m_expressions.append(key);
        i = m_expressions.size() - 1;
    }
    return int(i);
}

bool ItemGrouping::add(int code, const QString &select, const QString &group)
{
    QStringList selectItems, groupItems;
    if (!split(select, &selectItems) || !split(group, &groupItems))
        return false;
    KindColumns &k = m_kinds[code];
    const ItemKind &kind = itemKinds().at(code);
    auto columns = std::make_shared<QHash<QString, int>>();
    // The item row's names: the fixed columns in the order itemBody selects them, then the select
    // items.
    QStringList names = {QStringLiteral("SEQ_ITEM"), QStringLiteral("TIPONATULANCAMENTO"), QStringLiteral("ESPECIFIC")};
    if (kind.shape == ItemShape::B)
        names << QStringLiteral("CODLO_TCE");
    names << QStringLiteral("VALOR");
    for (const QString &item : std::as_const(selectItems)) {
        QString expression, name;
        if (!nameOf(item, &expression, &name))
            return false;
        k.selectNames << name;
        k.selectColumns << expressionIndex(expression);
        names << name;
    }
    for (const QString &item : std::as_const(groupItems)) {
        QString expression, name;
        // A grouping item names no column: an alias there is not SQL we know.
        if (nameOf(item, &expression, &name) && expression != item)
            return false;
        k.groupColumns << expressionIndex(item);
    }
    // When a name repeats, it maps to its first column.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!columns->contains(names.at(i)))
            columns->insert(names.at(i), int(i));
    k.columns = columns;
    return true;
}

QList<ItemRow> ItemGrouping::items(const ItemKind &kind, const QList<ItemRow> &lines) const
{
    const KindColumns &k = m_kinds[kind.code];
    const QString code = kind.codeText();
    const bool shapeB = kind.shape == ItemShape::B;
    QList<Group> groups; // kept in key order
    for (const ItemRow &line : lines) {
        // The caller passes the lines of a single entry; lines of other kinds are skipped.
        if (codeText(line.values.at(Especific)) != code)
            continue;
        // The other shape joins the entity inward.
        if (shapeB && line.values.at(ComEmpresa).toString() != QLatin1String("S"))
            continue;
        QList<QVariant> key;
        key.reserve(k.groupColumns.size() + 1);
        // Shape B keys start with the entity's unit, as grouping places TABEMPRESA.CODLO_TCE
        // before the grouping fragment. The kind code that precedes it is the same for every line
        // here.
        if (shapeB)
            key << line.values.at(CodloEmpresa);
        for (const int x : k.groupColumns)
            key << line.values.at(FirstExpression + x);
        // A lower-bound search keeps groups in key order, so the rows come out in the statement's
        // ORDER BY order, and a new key is inserted where it belongs.
        qsizetype lo = 0, hi = groups.size();
        while (lo < hi) {
            const qsizetype mid = (lo + hi) / 2;
            if (compareKeys(groups.at(mid).key, key) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == groups.size() || compareKeys(groups.at(lo).key, key) != 0)
            groups.insert(lo, Group{key, &line, 0, 0});
        addNet(&groups[lo], line);
    }

    QList<ItemRow> rows;
    rows.reserve(groups.size());
    for (const Group &g : std::as_const(groups)) {
        // The sign test uses the rounded cents, matching the CASE on the NUMERIC(14,2) sum in the
        // item statement.
        const qint64 c = cents(g);
        ItemRow row{k.columns, {}};
        row.values.reserve(k.columns->size() + 4);
        // The values follow the names built in add, and k.columns maps each name to its position.
        row.values << g.line->values.at(Seq) << QVariant(c >= 0 ? QStringLiteral("2") : QStringLiteral("1"))
                   << g.line->values.at(Especific);
        if (shapeB)
            row.values << g.line->values.at(CodloTce);
        row.values << QVariant(centsText(c));
        for (const int x : k.selectColumns)
            row.values << g.line->values.at(FirstExpression + x);
        rows.append(std::move(row));
    }
    return rows;
}
