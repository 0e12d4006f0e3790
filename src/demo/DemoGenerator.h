#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Builds a complete local installation of a small municipality for the
// exercise 2014: ZELT.INI, the host database, the PCASP reference database and
// the court code tables, with deliberate data problems for the export's checks.
// The same scale always gives the same rows.
class DemoGenerator {
public:
    static constexpr int Year = 2014;

    // scale multiplies commitments, payments, journal entries and suppliers.
    bool generate(const QString &folder, int scale, QString *error);

    // After a successful generate(): files written (absolute paths), rows per
    // table, and columns or tables the generator asked for that the DDL lacks.
    const QStringList &files() const { return m_files; }
    const QMap<QString, int> &rowCounts() const { return m_rowCounts; }
    const QStringList &missingColumns() const { return m_missing; }

    // Paths the program resolves from the INI written into folder.
    static QString dataFolder(const QString &folder);   // codes "B"/"D"
    static QString tablesFolder(const QString &folder); // codes "TD"/"TB"
    static QString hostDatabasePath(const QString &folder);
    static QString pcaspDatabasePath(const QString &folder);

private:
    QStringList m_files;
    QMap<QString, int> m_rowCounts;
    QStringList m_missing;
};
