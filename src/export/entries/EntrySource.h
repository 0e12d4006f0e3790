#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "export/entries/ItemKinds.h"

class EntryStatements;
class RunContext;
class RowStream;

// A statement ordered by entry number (its first column), read in step with
// the entries: only the rows of the entry at hand are ever held.
class EntryCursor {
public:
    explicit EntryCursor(std::unique_ptr<RowStream> stream);
    ~EntryCursor();

    // The number of the next row; false when there is none.
    bool peek(qint64 *seq);
    // The next row; valid after peek() answered true.
    const ItemRow &current() const { return m_row; }
    // The rows numbered seq, rows of lower numbers passed over.
    QList<ItemRow> take(qint64 seq);

private:
    bool fill();

    std::unique_ptr<RowStream> m_stream;
    std::shared_ptr<const QHash<QString, int>> m_columns;
    ItemRow m_row;
    bool m_pending = false;
    bool m_done = false;
};

// A kind code as a statement gives it, without the padding of a fixed-length result.
QString codeText(const QVariant &value);

// Every row of a statement, whole.
QList<ItemRow> allRows(RowStream &stream);

// One header of an entry: the columns that make it.
struct EntryHeader {
    QString tipoLanc;
    QVariant datae;
    QString tipo;
    QVariant codlo; // null when neither the line nor the entity has a unit
};

// What the file needs of one entry of the month.
struct EntrySummary {
    qint64 seq = 0;
    QList<EntryHeader> headers; // distinct, in the order of their columns
    QVariant discri;            // the description the history is made of; null when none is given
    bool nonZero = false;       // some (date, account) net of its lines is not zero
    QStringList codes;          // distinct kind codes of its lines, in the text order of the codes
};

// The entries of the month with at least one header, in number order.
class EntrySource {
public:
    virtual ~EntrySource() = default;
    // How many headers the month has (the progress total) and the range of
    // their numbers; all zero for a month without entries.
    virtual qint64 headerCount() const = 0;
    virtual qint64 firstSeq() const = 0;
    virtual qint64 lastSeq() const = 0;
    // True when the chart has kind codes no writer knows.
    virtual bool unknownKinds() = 0;
    // The next entry; false after the last.
    virtual bool next(EntrySummary *entry) = 0;
};

// The reference: the headers, descriptions, non-zero nets and kind pairs of
// the month, each read by a statement of its own and merged by number.
std::unique_ptr<EntrySource> statementEntries(RunContext &run, const EntryStatements &sql);

// The same read from the month's lines in one pass, the server sorting
// nothing: what a large month on a server across a network needs.
std::unique_ptr<EntrySource> monthLineEntries(RunContext &run, const EntryStatements &sql);
