/*
 * Reads the month's entries for the export in two interchangeable ways behind EntrySource.
 * StatementEntries runs four statements ordered by entry number and merges them through one
 * EntryCursor each, which holds only the row at hand and passes over numbers it is not asked for.
 * MonthLineEntries streams the month's lines once and groups consecutive lines of one number into
 * an entry. It then rebuilds the same summary in memory: distinct headers, a non-blank
 * description, whether any (date, account) net is non-zero, and the ordered kind codes. Both give
 * all-zero counts and no entries for a month without headers.
 */
#include "export/entries/EntrySource.h"

#include <limits>

#include "export/ElementWriter.h"
#include "export/RunContext.h"
#include "export/entries/EntryStatements.h"
#include "export/entries/TextOrder.h"

namespace {

// Maps each column name to its index, and a repeated name keeps its first index. The map is
// shared, so every row of one statement points at a single map instead of holding a copy.
std::shared_ptr<const QHash<QString, int>> columnsOf(const RowStream &s)
{
    auto columns = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < s.columnCount(); ++i)
        if (!columns->contains(s.columnName(i)))
            columns->insert(s.columnName(i), i);
    return columns;
}

// Sizes values to the stream's column count, then copies each cell by index.
void readRow(const RowStream &s, ItemRow *row)
{
    row->values.resize(s.columnCount());
    for (int i = 0; i < s.columnCount(); ++i)
        row->values[i] = s.value(i);
}

// True for empty text and for text that is only whitespace, so a description of spaces counts as
// absent.
bool blank(const QString &s)
{
    for (const QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

// True when any code has no item kind; false for an empty list.
bool hasUnknownCode(const QStringList &codes)
{
    for (const QString &c : codes)
        if (!itemKindOf(c))
            return true;
    return false;
}

} // namespace

// Removes only trailing plain spaces: "AB  " gives "AB", while leading spaces and tabs stay.
QString codeText(const QVariant &v)
{
    QString s = v.toString();
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// m_stream is declared before m_columns, so it is moved in before columnsOf reads through it.
// Swapping those members would make columnsOf read a null stream.
EntryCursor::EntryCursor(std::unique_ptr<RowStream> stream)
    : m_stream(std::move(stream)), m_columns(columnsOf(*m_stream))
{
    m_row.columns = m_columns;
}

EntryCursor::~EntryCursor() = default;

// Leaves the row pending, so a later take() or current() sees the same row. Column 0 holds the
// entry number.
bool EntryCursor::peek(qint64 *seq)
{
    if (!fill())
        return false;
    *seq = m_row.values.at(0).toLongLong();
    return true;
}

// Expects the stream in ascending number order. Rows below seq are consumed and dropped, rows
// equal to seq are collected, and the first row above seq stays pending for the next call. For
// example, numbers 3, 5, 5, 7 and take(5) drop 3, return both 5s and leave 7 pending.
QList<ItemRow> EntryCursor::take(qint64 seq)
{
    QList<ItemRow> rows;
    while (fill()) {
        const qint64 s = m_row.values.at(0).toLongLong();
        // Stops without consuming, because this row belongs to a later entry.
        if (s > seq)
            break;
        if (s == seq)
            rows.append(m_row);
        // Marks the row consumed, whether it was kept or dropped.
        m_pending = false;
    }
    return rows;
}

// Makes sure a row is pending. Once the stream has reported its end, m_done keeps its next() from
// being called again.
bool EntryCursor::fill()
{
    if (m_pending)
        return true;
    if (m_done || !m_stream->next()) {
        m_done = true;
        return false;
    }
    // A row handed out by take() keeps its values; this one gets its own.
    if (!m_row.values.isDetached())
        m_row.values = QList<QVariant>();
    readRow(*m_stream, &m_row);
    m_pending = true;
    return true;
}

// Reads to the end of the stream; every row shares the one column map built before the first read.
QList<ItemRow> allRows(RowStream &stream)
{
    const auto columns = columnsOf(stream);
    QList<ItemRow> rows;
    while (stream.next()) {
        ItemRow row{columns, {}};
        readRow(stream, &row);
        rows.append(std::move(row));
    }
    return rows;
}

namespace {

class StatementEntries : public EntrySource {
public:
    // Opens the header statement at once, and the other three only when it has a row. A month
    // without headers therefore leaves those cursors null and the counts zero. next() peeks the
    // headers first, so it never reaches the null cursors.
    StatementEntries(RunContext &run, const EntryStatements &sql) : m_run(run), m_headers(run.stream(sql.headers()))
    {
        qint64 seq = 0;
        if (!m_headers.peek(&seq))
            return;
        // Takes the first number from the first header row; the count and the last number are
        // columns carried on that same row.
        m_first = seq;
        m_count = m_headers.current().value(QStringLiteral("HEADER_ROWS")).toLongLong();
        m_last = m_headers.current().value(QStringLiteral("LAST_SEQ")).toLongLong();
        m_descriptions = std::make_unique<EntryCursor>(run.stream(sql.descriptions()));
        m_nonZero = std::make_unique<EntryCursor>(run.stream(sql.nonZero()));
        m_pairs = std::make_unique<EntryCursor>(run.stream(sql.pairs()));
    }

    qint64 headerCount() const override { return m_count; }
    qint64 firstSeq() const override { return m_first; }
    qint64 lastSeq() const override { return m_last; }
    // Runs its statement again on every call.
    bool unknownKinds() override { return !m_run.select(EntryStatements::unknownKindAccounts()).isEmpty(); }

    bool next(EntrySummary *e) override
    {
        qint64 seq = 0;
        if (!m_headers.peek(&seq))
            return false;
        e->seq = seq;
        e->headers.clear();
        // Each take() also skips rows of lower numbers in its own stream, so rows for numbers
        // without a header never come out.
        for (const ItemRow &h : m_headers.take(seq))
            e->headers.append({h.text(QStringLiteral("TIPOLANC")), h.value(QStringLiteral("DATAE")),
                               h.text(QStringLiteral("TIPO")), h.value(QStringLiteral("CODLO_TCE"))});
        e->discri = QVariant();
        // The first non-blank description in the statement's order wins, and if none is found
        // discri stays null.
        for (const ItemRow &d : m_descriptions->take(seq)) {
            const QVariant discri = d.value(QStringLiteral("DISCRI"));
            if (!blank(discri.toString())) {
                e->discri = discri;
                break;
            }
        }
        // Any row at all for this number means some net is not zero.
        e->nonZero = !m_nonZero->take(seq).isEmpty();
        e->codes.clear();
        for (const ItemRow &p : m_pairs->take(seq))
            e->codes << codeText(p.value(QStringLiteral("ESPECIFIC")));
        return true;
    }

private:
    RunContext &m_run;
    EntryCursor m_headers;
    std::unique_ptr<EntryCursor> m_descriptions, m_nonZero, m_pairs; // open when the month has entries
    qint64 m_count = 0, m_first = 0, m_last = 0;
};

// One line of the month as the one-pass source reads it.
struct MonthLine {
    qint64 seq = 0;
    EntryHeader header;
    QVariant discri;
    QVariant account; // pooled
    QVariant net;     // exact text; null when a side is null
    QString code;
    // Set from whether the entity and chart columns are null and whether the class column is "S".
    // summarize keeps headers and codes only from lines that pass all three.
    bool knownEntity = false;
    bool inChart = false;
    bool inClass = false;
};

// Orders headers by kind of entry, date, type and unit, which is the order of a header's columns,
// and returns negative, zero or positive. Zero makes insertSorted drop the header as a repeat.
int compareHeaders(const EntryHeader &a, const EntryHeader &b)
{
    if (int c = compareHostText(a.tipoLanc, b.tipoLanc))
        return c;
    const QDate da = a.datae.toDate(), db = b.datae.toDate();
    if (da != db)
        return da < db ? -1 : 1;
    if (int c = compareHostText(a.tipo, b.tipo))
        return c;
    return compareHostText(a.codlo, b.codlo);
}

// The sets the reference reads with a statement each, rebuilt from the
// lines of one entry: the distinct headers in the order of their columns,
// the first description in text order that is not blank, the non-zero test
// of the (date, pooled account) nets, and the distinct kind codes in the
// server's order of the chart's codes.
class MonthLineEntries : public EntrySource {
public:
    MonthLineEntries(RunContext &run, const EntryStatements &sql)
    {
        // Takes the counts from a range statement. An empty result or a zero count leaves the
        // source without a line stream, and fetch() then answers false.
        const QList<QSqlRecord> range = run.select(sql.headerRange());
        if (!range.isEmpty()) {
            m_count = range.first().value(QStringLiteral("HEADER_ROWS")).toLongLong();
            m_first = range.first().value(QStringLiteral("FIRST_SEQ")).toLongLong();
            m_last = range.first().value(QStringLiteral("LAST_SEQ")).toLongLong();
        }
        if (m_count == 0)
            return;
        for (const QSqlRecord &r : run.select(EntryStatements::kindCodes())) {
            const QString code = codeText(r.value(0));
            // Each code's rank is its position in the server's order. A code listed twice keeps
            // the later position and appears twice in m_codes.
            m_rank.insert(code, int(m_rank.size()));
            m_codes << code;
        }
        m_lines = run.stream(sql.monthLines());
        static const char *const names[Columns] = {"SEQ_SAGRES", "TIPOLANC", "DATAE",   "TIPO",
                                                   "CODLO_TCE",  "DISCRI",   "BALCO",   "VALOR",
                                                   "ESPECIFIC",  "EMPRESA",  "CONTA_PLANO", "NA_CLASSE"};
        // Looks the column positions up by name once, so that fetch() reads each line by index.
        for (int c = 0; c < Columns; ++c)
            m_col[c] = m_lines->indexOf(QLatin1String(names[c]));
    }

    qint64 headerCount() const override { return m_count; }
    qint64 firstSeq() const override { return m_first; }
    qint64 lastSeq() const override { return m_last; }
    bool unknownKinds() override { return hasUnknownCode(m_codes); }

    // An entry whose lines all fail the entity, chart or class test gets no header and is skipped,
    // so only entries that have a header come out.
    bool next(EntrySummary *e) override
    {
        while (readEntry()) {
            summarize(e);
            if (!e->headers.isEmpty())
                return true;
        }
        return false;
    }

private:
    enum Column { CSeq, CTipoLanc, CDatae, CTipo, CCodlo, CDiscri, CAccount, CNet, CCode, CEntity, CChart, CClass, Columns };

    bool fetch(MonthLine *l)
    {
        // m_lines is null for a month without headers.
        if (!m_lines || !m_lines->next())
            return false;
        const RowStream &s = *m_lines;
        l->seq = s.value(m_col[CSeq]).toLongLong();
        l->header = {s.value(m_col[CTipoLanc]).toString(), s.value(m_col[CDatae]), s.value(m_col[CTipo]).toString(),
                     s.value(m_col[CCodlo])};
        l->discri = s.value(m_col[CDiscri]);
        l->account = s.value(m_col[CAccount]);
        l->net = s.value(m_col[CNet]);
        l->code = codeText(s.value(m_col[CCode]));
        l->knownEntity = !s.value(m_col[CEntity]).isNull();
        l->inChart = !s.value(m_col[CChart]).isNull();
        l->inClass = s.value(m_col[CClass]).toString() == QLatin1String("S");
        return true;
    }

    // The lines of the next entry into m_entry; false after the last.
    bool readEntry()
    {
        // m_next holds a line that has already been read (m_ahead) and starts the next entry; this
        // one line of lookahead shows where an entry ends. Only consecutive lines with one number
        // form an entry, so a number met again after a different one starts a new entry.
        m_entry.clear();
        if (!m_ahead) {
            if (!fetch(&m_next))
                return false;
            m_ahead = true;
        }
        const qint64 seq = m_next.seq;
        while (m_ahead && m_next.seq == seq) {
            m_entry.append(m_next);
            m_ahead = fetch(&m_next);
        }
        return true;
    }

    void summarize(EntrySummary *e)
    {
        // m_entry is never empty here, because readEntry appended at least the line it held ahead.
        e->seq = m_entry.first().seq;
        e->headers.clear();
        e->codes.clear();
        e->discri = QVariant();
        e->nonZero = false;
        m_nets.clear();
        for (const MonthLine &l : std::as_const(m_entry)) {
            // Keeps the smallest non-blank description in host text order over all lines,
            // including those filtered out below.
            if (!blank(l.discri.toString()) && (e->discri.isNull() || compareHostText(l.discri, e->discri) < 0))
                e->discri = l.discri;
            // Every line of a known entity adds to the nets, whether or not it passes the chart
            // and class test that follows.
            if (l.knownEntity)
                addNet(l);
            if (!l.knownEntity || !l.inChart || !l.inClass)
                continue;
            insertSorted(&e->headers, l.header, compareHeaders);
            // Codes known to the chart sort by rank. Unknown codes get the largest rank, so they
            // come after the known ones, in host text order among themselves.
            insertSorted(&e->codes, l.code, [this](const QString &a, const QString &b) {
                const int ra = m_rank.value(a, std::numeric_limits<int>::max());
                const int rb = m_rank.value(b, std::numeric_limits<int>::max());
                return ra != rb ? (ra < rb ? -1 : 1) : compareHostText(a, b);
            });
        }
        for (const Net &n : std::as_const(m_nets))
            if (n.lines > 0 && !isZero(n))
                e->nonZero = true;
    }

    // Keeps the list sorted and distinct: an equal value is not added again.
    template<typename T, typename Compare>
    static void insertSorted(QList<T> *list, const T &value, Compare compare)
    {
        // Scans linearly and stops at an equal value, which is not added, or at the first larger
        // one, where the value is inserted. A list that starts sorted stays sorted.
        qsizetype i = 0;
        for (; i < list->size(); ++i) {
            const int c = compare(value, list->at(i));
            if (c == 0)
                return;
            if (c < 0)
                break;
        }
        list->insert(i, value);
    }

    // The net of one (date, pooled account) group, in units of its last decimal.
    struct Net {
        QDate date;
        QVariant account;
        qint64 digits = 0;
        int scale = 0;
        int lines = 0; // lines whose net is not null
    };

    void addNet(const MonthLine &l)
    {
        Net *group = nullptr;
        const QDate date = l.header.datae.toDate();
        for (Net &n : m_nets)
            if (n.date == date && compareHostText(n.account, l.account) == 0) {
                group = &n;
                break;
            }
        if (!group) {
            m_nets.append(Net{date, l.account, 0, 0, 0});
            group = &m_nets.last();
        }
        if (l.net.isNull())
            return;
        qint64 digits = 0;
        int scale = 0;
        // Text that does not parse fails the whole run, with the value in the message.
        if (!parseDecimal(l.net.toString(), &digits, &scale))
            throw RunFailure{QStringLiteral("Valor inválido no diário: ") + l.net.toString()};
        // The lines of one column all carry the same scale.
        if (group->lines > 0 && scale != group->scale)
            throw RunFailure{QStringLiteral("Valor inválido no diário: ") + l.net.toString()};
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        // Checks for overflow before the add. For example, with the group at max - 5, adding 6
        // throws, while adding 5 is still allowed.
        if ((digits > 0 && group->digits > max - digits) || (digits < 0 && group->digits < -max - digits))
            throw RunFailure{QStringLiteral("Estouro aritmético na soma dos valores do lançamento ")
                             + QString::number(l.seq)};
        group->digits += digits;
        // The scale is set by the first non-null line and checked against each later one.
        group->scale = scale;
        ++group->lines;
    }

    // As the server's cast to two decimals rounds it: half away from zero.
    static bool isZero(const Net &n)
    {
        // With at most two decimals the cast changes nothing, so only an exact zero counts as
        // zero.
        if (n.scale <= 2)
            return n.digits == 0;
        // unit is 10^(scale-2), one cent in the units of digits; the guard stops the loop before
        // unit overflows.
        qint64 unit = 1;
        for (int s = n.scale; s > 2 && unit <= std::numeric_limits<qint64>::max() / 10; --s)
            unit *= 10;
        const qint64 v = n.digits < 0 ? -n.digits : n.digits;
        // For example, scale 4 gives unit 100. Then 49 is below 51 and rounds to zero, while 50 is
        // not below 50 and rounds away to a cent, and so does -50.
        return v < unit - v; // below half a cent
    }

    qint64 m_count = 0, m_first = 0, m_last = 0;
    QHash<QString, int> m_rank;
    QStringList m_codes;
    std::unique_ptr<RowStream> m_lines;
    int m_col[Columns] = {};
    MonthLine m_next;
    bool m_ahead = false;
    QList<MonthLine> m_entry;
    QList<Net> m_nets;
};

} // namespace

std::unique_ptr<EntrySource> statementEntries(RunContext &run, const EntryStatements &sql)
{
    // Builds the source that reads each set with its own statement; its constructor already runs
    // the header statement.
    return std::make_unique<StatementEntries>(run, sql);
}

std::unique_ptr<EntrySource> monthLineEntries(RunContext &run, const EntryStatements &sql)
{
    // Builds the one-pass source; its constructor runs the range and kind statements and opens the
    // line stream only when the month has headers.
    return std::make_unique<MonthLineEntries>(run, sql);
}
