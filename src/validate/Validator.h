#pragma once

#include <functional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>


namespace validate {

// One fault of a written file, traced to where it stands and, where the
// record says it, to the host row it came from.
struct Finding {
    QString file;   // base name, "EmpenhoseRP.xml"
    qint64 line = 0;
    QString path;   // element path from the root, "/EmpenhoseRP/Empenho[3]/valorEmpenho"
    QString rule;
    QString value;
    QString hostTable; // empty when the record names none
    QString hostKey;   // "COLUMN = value"
    QString fix;

    QString textLine() const;  // file:line: path: rule: value
};

// What earlier months sent, as far as it is known.
struct SentBefore {
    bool known = false; // false: the rules on earlier months are not applied
    bool creditorsKnown = false; // the host's record of suppliers sent is complete
    QSet<QString> commitments; // numeroEmpenho / numeroRp
    QSet<QString> creditors;
    QSet<QString> units;
    QSet<QString> programmes;
    QSet<QString> actions;

    void merge(const SentBefore &other);
};

struct Options {
    int month = 0;     // 0: taken from the files' header
    QString year;      // empty: taken from the files' header
    // Called now and then while a file is read, so that a run reading its
    // files back sees a stop; it may throw to end the reading.
    std::function<void()> poll;
};

enum class Outcome { Clean, Findings, Unreadable };

class Validator {
public:
    explicit Validator(Options options = {}) : m_options(std::move(options)) {}

    // Validates the month folder; `sentBefore` may add what the host knows.
    Outcome validateFolder(const QString &folder, QList<Finding> *findings, QString *error,
                           const SentBefore &sentBefore = {});

    // What a month folder declares (read only for the registers it sends).
    static bool collectSent(const QString &folder, SentBefore *into, QString *error);
    // The folders of the earlier months beside `folder` (named 1 to 12).
    static SentBefore sentInEarlierFolders(const QString &folder, int month);

    int month() const { return m_month; }
    QString year() const { return m_year; }

private:
    Options m_options;
    int m_month = 0;
    QString m_year;
};

} // namespace validate
