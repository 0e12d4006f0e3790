#pragma once

#include <functional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "base/Pendencia.h"

class CourtTables;

namespace validate {

// A rule of the validator: its stable code, the text the findings show and
// how much a fault of it weighs.
struct Rule {
    QString code; // "V-CREDOR-NAO-CADASTRADO"
    QString text; // "CREDOR NÃO CADASTRADO NESTE MÊS NEM ANTES"
    Severity severity = Severity::Error;
};

// Every rule, in the order of the checks.
const QList<Rule> &rules();
// The rule whose text is `text`; nullptr for none.
const Rule *ruleOf(const QString &text);

// One fault of a written file, traced to where it stands and, where the
// record says it, to the host row it came from.
struct Finding {
    QString code;   // of the rule, "V-ELEMENTO-AUSENTE"
    Severity severity = Severity::Error;
    QString file;   // base name, "EmpenhoseRP.xml"
    qint64 line = 0;
    QString path;   // element path from the root, "/EmpenhoseRP/Empenho[3]/valorEmpenho"
    QString rule;   // the rule's text: the message
    QString value;
    QString hostTable; // empty when the record names none
    QString hostKey;   // "COLUMN = value"
    QString fix;

    QString textLine() const;  // file:line: path: rule: value
};

// What earlier months sent, as far as it is known. A reference found
// neither in the month nor here is a finding when its kind is known, and a
// rule not run otherwise.
struct SentBefore {
    bool known = false; // every kind below is known
    bool creditorsKnown = false; // the host's record of suppliers sent is complete
    // Known one by one, when a month's manifest says it sent none of a kind.
    bool commitmentsKnown = false, unitsKnown = false, programmesKnown = false, actionsKnown = false;
    QSet<QString> commitments; // numeroEmpenho / numeroRp
    QSet<QString> creditors;
    QSet<QString> units;
    QSet<QString> programmes;
    QSet<QString> actions;
    // The earlier months whose registers could not be read, nor told by
    // their manifest: why a kind is not known.
    QList<int> monthsUnread;

    void merge(const SentBefore &other);
};

// A rule across months that could not be applied to some references.
struct NotChecked {
    QString code;
    QString rule;
    int references = 0; // references left undecided
    QString reason;     // "faltam os arquivos dos meses 1, 2"

    QString textLine() const;
};

struct Options {
    int month = 0;     // 0: taken from the files' header
    QString year;      // empty: taken from the files' header
    // The court's code tables; the codes they define are checked against
    // those loaded. nullptr: not checked.
    const CourtTables *tables = nullptr;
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
    // The folders of the earlier months beside `folder` (named 1 to 12). A
    // month whose files are gone counts by its MANIFEST.json for the kinds
    // it says the month sent none of; the manifest holds no keys.
    static SentBefore sentInEarlierFolders(const QString &folder, int month);

    int month() const { return m_month; }
    QString year() const { return m_year; }
    // The rules of the last validation that could not be applied in full.
    const QList<NotChecked> &notChecked() const { return m_notChecked; }

private:
    Options m_options;
    int m_month = 0;
    QString m_year;
    QList<NotChecked> m_notChecked;
};

} // namespace validate
