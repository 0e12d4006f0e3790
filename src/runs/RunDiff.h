#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Two exports of a month compared record by record. A record is a child of a
// file's root, known by its natural key (entry number, commitment number,
// supplier CPF or CNPJ, account, unit...); records of the same key are
// compared element by element, the items of an entry as a set.
struct FieldChange {
    QString element; // path below the record, or "item" for an entry's item
    QString before;
    QString after;
    bool inBefore = true; // false when the element (or item) is new
    bool inAfter = true;  // false when it went away
    bool operator==(const FieldChange &) const = default;
};

struct RecordChange {
    enum class Kind { Added, Removed, Changed };
    Kind kind = Kind::Changed;
    QString file;
    QString element; // record kind: Empenho, LancamentoContabil, Fornecedor...
    QString key;     // "numeroEmpenho=0000046, codigoUnidOrcamentaria=020100"
    QList<FieldChange> fields;
};

struct FileComparison {
    QString name;
    bool inOld = false;
    bool inNew = false;
    qint64 oldRecords = 0;
    qint64 newRecords = 0;
};

struct MonthDiff {
    QString oldFolder;
    QString newFolder;
    QList<FileComparison> files;
    QList<RecordChange> changes;

    bool same() const;
    int count(RecordChange::Kind kind) const;
    // The comparison as the user reads it, in Portuguese.
    QString text() const;
};

// The three files a month may hold, in their order.
QStringList monthFileNames();

// The key elements of a record kind; empty for a kind keyed by its place.
// The sequence number of a reconciliation line, given anew by every run, is
// neither key nor compared.
QStringList recordKey(const QString &element);

enum class DiffStatus { Done, Unreadable };

// Compares the files of oldFolder with those of newFolder. Each file is read
// twice as a stream: once to index every record by key and content hash,
// once more to detail only the records that changed. Unreadable with *error
// naming the file when one is not well-formed XML or cannot be read, or when
// neither folder holds any of the files.
DiffStatus compareMonths(const QString &oldFolder, const QString &newFolder, MonthDiff *diff, QString *error);
