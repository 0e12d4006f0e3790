#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// What one written SAGRES file holds, read back from the disk once: its size,
// its SHA-256 and how many elements of each record kind it carries.
struct FileSummary {
    QString name;
    qint64 size = 0;
    QByteArray sha256; // lower-case hex
    // Record kind (qualified name as written) -> count: the children of the
    // root, each LancamentoContabilItem and each current-account detail (the
    // children of ContaCorrente).
    QMap<QString, qint64> elements;
    // Children of the root other than the header.
    qint64 records() const;
};

// Hashes and counts the file at path in one streaming pass; false with
// *error naming the file when it cannot be read.
bool summarizeFile(const QString &path, FileSummary *summary, QString *error);

// The record of one export run kept beside its files as MANIFEST.json.
struct RunManifest {
    QString programVersion;
    QString database;   // the host database as the run opened it
    QString year;
    int month = 0;
    QString entityCode;
    QString entityName;
    QString unitCode;
    bool consolidated = true;
    QString statementPlan; // "set" or "per-entry"
    QString cpfContador;   // shown only by their last digits
    QString cpfGestor;
    QString user;
    QDateTime started;
    QDateTime ended;
    QString result;        // "written", "written-with-errors", "nothing-to-export"
    int errorsLogged = 0;
    QList<FileSummary> files;

    static QString fileName() { return QStringLiteral("MANIFEST.json"); }

    QByteArray toJson() const;
    // Reads a manifest written by toJson(); false with *error.
    static bool read(const QString &path, RunManifest *manifest, QString *error);
    // Summarizes each of names present in folder into files; false with *error.
    bool summarizeFolder(const QString &folder, const QStringList &names, QString *error);
    // Written through a checked file, so it is whole or absent.
    bool write(const QString &folder, QString *error) const;
};

// A CPF shown by its last four digits only: "***.***.*77-35"; empty stays empty.
QString cpfLastDigits(const QString &cpf);
