/*
 * Checks one month folder of XML registers. Each present file is opened and its header read, and
 * the header most files share fixes the month and year. FileScan then reads every file into one
 * list of findings and one Month record of the keys declared and referenced. A manifest beside the
 * files, when present, is compared by size and digest. References the month leaves unresolved are
 * matched against keys gathered from the folders of earlier months, and each becomes a finding or,
 * when those months are not fully known, a count in notChecked. Every finding then gets its rule's
 * code and severity, and the list is sorted before it is returned.
 */
#include "validate/Validator.h"

#include "validate/FileScan.h"
#include "validate/Layout.h"

#include "court/ValueForms.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <tuple>
#include <vector>

namespace validate {

using namespace detail;

QString Finding::textLine() const
{
    // Fields are joined as they are, with no field ever dropped: a finding with no line prints
    // "0", and an empty value leaves the line ending in ": ".
    return file + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + path + QStringLiteral(": ") + rule
           + QStringLiteral(": ") + value;
}

QString NotChecked::textLine() const
{
    // The two-argument arg fills %1 and %2, the next fills %3, and the last fills %4 and %5. A
    // count of 1 takes the singular; any other count, 0 included, takes the plural.
    return QStringLiteral("Não conferido: %1 (%2): %3 %4 sem resposta no mês; %5.")
        .arg(rule, code)
        .arg(references)
        .arg(references == 1 ? QStringLiteral("referência") : QStringLiteral("referências"), reason);
}

void SentBefore::merge(const SentBefore &o)
{
    // Flags combine by OR, so a kind known from either side stays known. The overall `known` flag
    // is not merged here; validateFolder sets it itself before calling merge.
    creditorsKnown = creditorsKnown || o.creditorsKnown;
    commitmentsKnown = commitmentsKnown || o.commitmentsKnown;
    unitsKnown = unitsKnown || o.unitsKnown;
    programmesKnown = programmesKnown || o.programmesKnown;
    actionsKnown = actionsKnown || o.actionsKnown;
    // Key sets are unions, so a key sent by either side resolves a reference.
    commitments.unite(o.commitments);
    creditors.unite(o.creditors);
    units.unite(o.units);
    programmes.unite(o.programmes);
    actions.unite(o.actions);
    // The list stays free of duplicates and ascending: {3, 1} merged with {1, 2} gives 1, 2, 3.
    for (int m : o.monthsUnread)
        if (!monthsUnread.contains(m))
            monthsUnread.append(m);
    std::sort(monthsUnread.begin(), monthsUnread.end());
}


namespace {

// These are the two registers whose keys earlier months are read for; the entries file holds none
// the cross-month rules need.
const QString Cad = QStringLiteral("CadastrosAuxiliares.xml");
const QString Emp = QStringLiteral("EmpenhoseRP.xml");
const QString ManifestName = QStringLiteral("MANIFEST.json");

// Registers of earlier months: read only the keys the rules need. False when
// the file breaks off, so that what it holds is not all known.
bool collectKeys(QIODevice *device, SentBefore *into)
{
    QXmlStreamReader xml(device);
    QString record;
    // Depth counts open elements: 1 is the root, 2 a record, 3 a field of that record.
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // The record name is kept so that a depth-3 field is matched by its record and field
            // name together; the same field name under another record is ignored.
            if (depth == 2)
                record = xml.name().toString();
            else if (depth == 3) {
                const QString child = xml.name().toString();
                QSet<QString> *set = nullptr;
                if ((record == QLatin1String("Empenho") && child == QLatin1String("numeroEmpenho"))
                    || (record == QLatin1String("RestosApagar") && child == QLatin1String("numeroRp")))
                    set = &into->commitments;
                else if (record == QLatin1String("Fornecedor") && child == QLatin1String("cpfCnpjCredor"))
                    set = &into->creditors;
                else if (record == QLatin1String("UnidadeOrcamentaria") && child == QLatin1String("codigoUnidOrcamentaria"))
                    set = &into->units;
                else if (record == QLatin1String("Programa") && child == QLatin1String("codigoPrograma"))
                    set = &into->programmes;
                else if (record == QLatin1String("Acao") && child == QLatin1String("codigoAcao"))
                    set = &into->actions;
                if (set) {
                    // readElementText consumes the field's end tag, so no EndElement token follows
                    // for it; depth is lowered here instead, or it would drift upward by one per
                    // key read.
                    set->insert(xml.readElementText());
                    --depth;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Any XML error, a file cut short included, gives false; keys read before the break stay in
    // `into`.
    return !xml.hasError();
}

QString localName(const QString &qualified)
{
    // Keeps what follows the last colon: "ns:mesReferencia" gives "mesReferencia", and a name
    // without a colon comes back whole.
    return qualified.section(QLatin1Char(':'), -1);
}

QString monthList(const QList<int> &months)
{
    // For example, [1, 3] gives "1, 3".
    QStringList l;
    for (int m : months)
        l << QString::number(m);
    return l.join(QStringLiteral(", "));
}

} // namespace

bool Validator::collectSent(const QString &folder, SentBefore *into, QString *error)
{
    // Stops at the first file that cannot be opened or is malformed; keys from a file read before
    // it stay in `into`. No known flag is set here.
    for (const QString &name : {Cad, Emp}) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        if (!collectKeys(&file, into)) {
            if (error)
                *error = QStringLiteral("%1: XML mal formado").arg(file.fileName());
            return false;
        }
    }
    return true;
}

SentBefore Validator::sentInEarlierFolders(const QString &folder, int month)
{
    SentBefore sent;
    // Each kind starts known and is cleared by any earlier month that neither its file nor its
    // manifest accounts for. For month 1 the loop does not run, so a first month has every kind
    // known.
    bool commitments = true, creditors = true, units = true, programmes = true, actions = true;
    // cleanPath drops a trailing separator, so dir() gives the folder holding the month folders
    // and not the month folder itself.
    const QDir parent(QFileInfo(QDir::cleanPath(folder)).dir());
    for (int m = 1; m < month; ++m) {
        const QDir dir(parent.filePath(QString::number(m)));
        QList<RecordedFile> recorded;
        // The manifest's error text is dropped: an absent or unreadable manifest simply counts as
        // none.
        const bool manifest = readManifest(dir.filePath(ManifestName), &recorded, nullptr);
        bool unread = false;
        // The file's keys; without the file, its manifest stands in for the
        // kinds it counts none of. It holds counts, not the keys themselves.
        const auto take = [&](const QString &name, const QList<std::pair<bool *, QStringList>> &kinds) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly) && collectKeys(&file, &sent))
                return;
            // The manifest stands in only when the file is absent. A file that exists but cannot
            // be opened or breaks off is never excused by it, even though keys read before the
            // break were already added.
            const RecordedFile *r = manifest && !file.exists() ? recordedFile(recorded, name) : nullptr;
            for (const auto &[known, elements] : kinds) {
                // A kind counts as sent-none only with a manifest record whose every listed
                // element has count 0; value() also gives 0 for an element the record lacks. For
                // example, Empenho 0 and RestosApagar 2 leaves commitments unknown.
                bool none = r != nullptr;
                for (const QString &e : elements)
                    none = none && r->elements.value(e) == 0;
                if (!none) {
                    *known = false;
                    unread = true;
                }
            }
        };
        take(Cad, {{&creditors, {QStringLiteral("Fornecedor")}},
                   {&units, {QStringLiteral("UnidadeOrcamentaria")}},
                   {&programmes, {QStringLiteral("Programa")}},
                   {&actions, {QStringLiteral("Acao")}}});
        take(Emp, {{&commitments, {QStringLiteral("Empenho"), QStringLiteral("RestosApagar")}}});
        // The month is listed once, however many of its kinds were unread.
        if (unread)
            sent.monthsUnread << m;
    }
    sent.commitmentsKnown = commitments;
    sent.creditorsKnown = creditors;
    sent.unitsKnown = units;
    sent.programmesKnown = programmes;
    sent.actionsKnown = actions;
    // True only when all five kinds survived every earlier month.
    sent.known = commitments && creditors && units && programmes && actions;
    return sent;
}

Outcome Validator::validateFolder(const QString &folder, QList<Finding> *findings, QString *error,
                                  const SentBefore &given)
{
    // Cleared first, so notChecked describes only this call, including one that returns
    // Unreadable.
    m_notChecked.clear();
    const QDir dir(folder);
    QList<Finding> found;
    const auto finding = [](const QString &file, qint64 line, const QString &path, const QString &rule,
                            const QString &value) {
        Finding f;
        f.file = file;
        f.line = line;
        f.path = path;
        f.rule = rule;
        f.value = value;
        return f;
    };

    // Every file is there and opens, and its header is read first: the
    // header the files share gives the month the values are checked against.
    QList<const FileLayout *> present;
    QList<Header> headers;
    for (const FileLayout &layout : fileLayouts()) {
        QFile file(dir.filePath(layout.fileName));
        if (!file.exists()) {
            // A month without entries has no entries file; the other two
            // are always written.
            if (layout.fileName == QLatin1String("LancamentosContabeis.xml"))
                continue;
            if (error)
                *error = QStringLiteral("%1: arquivo não encontrado").arg(file.fileName());
            return Outcome::Unreadable;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return Outcome::Unreadable;
        }
        present << &layout;
        Header h;
        // A header that cannot be read casts no vote, but the file stays in `present` and is still
        // scanned.
        if (readHeader(&file, layout, &h))
            headers << h;
    }

    // The header most files share is the month's; a file apart from it is
    // the one at fault (with two files apart, the later one).
    Month month;
    // The asked month and year seed the Month; the agreed header may replace them below.
    month.tables = m_options.tables;
    month.month = m_options.month;
    month.year = m_options.year;
    const Header *agreed = nullptr;
    int agreeing = 0;
    // Each header is counted against all others, and the strict > keeps the first of equal counts.
    // With headers A, A, B, A wins and B is reported; with A and B alone, A wins and the later B
    // is reported.
    for (const Header &h : std::as_const(headers)) {
        const int n = int(std::count_if(headers.cbegin(), headers.cend(),
                                         [&](const Header &o) { return o.values == h.values; }));
        if (n > agreeing) {
            agreeing = n;
            agreed = &h;
        }
    }
    if (agreed) {
        for (const Header &h : std::as_const(headers)) {
            if (h.values == agreed->values)
                continue;
            QStringList apart;
            // Runs to the longer of the two lists: value(i) yields an empty string past the end,
            // and a missing name falls back to the agreed header's.
            for (qsizetype i = 0; i < h.values.size() || i < agreed->values.size(); ++i)
                if (h.values.value(i) != agreed->values.value(i))
                    apart << QStringLiteral("%1 = %2 (nos demais: %3)")
                                 .arg(h.names.value(i, agreed->names.value(i)), h.values.value(i),
                                      agreed->values.value(i));
            found << finding(h.file, h.line, h.path, R::HeaderDiffers, apart.join(QStringLiteral("; ")));
        }
        // A month or year asked that the header does not give is one
        // finding; the values are then checked against the header's, so
        // that every date is not told again.
        for (qsizetype i = 0; i < agreed->names.size(); ++i) {
            const QString name = localName(agreed->names.at(i));
            const QString value = agreed->values.at(i);
            const QString where = agreed->path + QLatin1Char('/') + agreed->names.at(i);
            // An asked month that differs gives one HeaderMonth finding, and a header month from 1
            // to 12 then replaces it. For example, --month 3 with header 4 gives one finding and
            // the scan uses 4; a header "13" keeps the asked month.
            if (name == QLatin1String("mesReferencia")) {
                const int m = value.toInt();
                if (month.month != 0 && m != month.month)
                    found << finding(agreed->file, agreed->line, where, R::HeaderMonth, value);
                if (m >= 1 && m <= 12)
                    month.month = m;
            } else if (name == QLatin1String("anoReferencia")) {
                if (!month.year.isEmpty() && value != month.year)
                    found << finding(agreed->file, agreed->line, where, R::HeaderYear, value);
                // Only a four-character header year replaces the asked one.
                if (value.size() == 4)
                    month.year = value;
            }
        }
    }

    for (const FileLayout *layout : std::as_const(present)) {
        QFile file(dir.filePath(layout->fileName));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return Outcome::Unreadable;
        }
        // FileScan appends its findings to `found` and fills `month` with the keys, references and
        // files that broke off. An exception thrown by poll is not caught here and leaves
        // validateFolder.
        FileScan scan(*layout, month, &found, m_options.poll);
        scan.run(&file);
        // A device that fails under the reader is no finding of the file.
        if (file.error() != QFileDevice::NoError) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            // Findings gathered so far are discarded on this path, because `findings` is written
            // only at the end.
            return Outcome::Unreadable;
        }
    }
    // Stored only after every file was scanned, so an Unreadable return leaves the previous
    // values.
    m_month = month.month;
    m_year = month.year;

    // The files against the manifest the run left beside them: a file
    // replaced by one of another run is no longer the set the run checked.
    if (QFileInfo::exists(dir.filePath(ManifestName))) {
        QList<RecordedFile> recorded;
        QString why;
        if (!readManifest(dir.filePath(ManifestName), &recorded, &why)) {
            found << finding(ManifestName, 0, QStringLiteral("/"), R::ManifestUnreadable, why);
        } else {
            for (const FileLayout &layout : fileLayouts()) {
                const RecordedFile *r = recordedFile(recorded, layout.fileName);
                const QString path = dir.filePath(layout.fileName);
                const bool exists = QFileInfo::exists(path);
                // A file neither recorded nor present, such as the entries file of a month without
                // entries, is not reported.
                if (!r && !exists)
                    continue;
                QString apart;
                qint64 size = 0;
                QByteArray sha;
                if (!r)
                    apart = QStringLiteral("o arquivo não consta do manifesto");
                else if (!exists)
                    apart = QStringLiteral("o manifesto registra o arquivo, que não está na pasta");
                else if (!fileDigest(path, &size, &sha, &why))
                    apart = why;
                else if (size != r->size || sha != r->sha256)
                    apart = QStringLiteral("tamanho %1, sha256 %2…; no manifesto: tamanho %3, sha256 %4…")
                                .arg(size)
                                .arg(QString::fromLatin1(sha.left(12)))
                                .arg(r->size)
                                .arg(QString::fromLatin1(r->sha256.left(12)));
                if (!apart.isEmpty())
                    found << finding(layout.fileName, 0, QStringLiteral("/"), R::ManifestDiffers, apart);
            }
        }
    }

    // Rules across the files of the month and the months before. A
    // reference the month resolves is checked whatever is known of the
    // months before; one it does not is a finding when the earlier months
    // are known for its kind, and is told as not checked otherwise.
    SentBefore before = given;
    // With month 0, when neither the header nor the options give one, no earlier folder is read
    // and only `given` counts.
    if (month.month > 0) {
        const SentBefore folders = sentInEarlierFolders(folder, month.month);
        before.known = before.known || folders.known;
        before.merge(folders);
    }
    QString unknownWhy;
    // One reason serves every NotChecked entry of the run: a file that broke off takes precedence
    // over unread earlier months, which take precedence over the generic text.
    if (!month.unfinished.isEmpty()) {
        QStringList names = month.unfinished.values();
        names.sort();
        unknownWhy = QStringLiteral("o arquivo %1 não pôde ser lido até o fim").arg(names.join(QStringLiteral(", ")));
    } else if (!before.monthsUnread.isEmpty()) {
        unknownWhy = QStringLiteral("faltam os arquivos (e o MANIFEST.json não basta) dos meses %1")
                         .arg(monthList(before.monthsUnread));
    } else {
        unknownWhy = QStringLiteral("o que os meses anteriores enviaram não é conhecido");
    }
    QList<Finding> cross;
    const auto decide = [&](const QList<Finding> &unresolved, bool known) {
        // Unresolved references become findings only when the kind is known and no file of the
        // month broke off; after a break the month's own keys may lie past it, so every one is
        // only counted.
        if (known && month.unfinished.isEmpty()) {
            cross << unresolved;
            return;
        }
        // Told by the rule each reference would have broken.
        for (const Finding &f : unresolved) {
            // One entry per rule text, with references counted. For example, three unresolved
            // creditors of an unknown kind give one entry with references 3.
            auto it = std::find_if(m_notChecked.begin(), m_notChecked.end(),
                                   [&](const NotChecked &n) { return n.rule == f.rule; });
            if (it == m_notChecked.end()) {
                NotChecked n;
                n.rule = f.rule;
                if (const Rule *r = ruleOf(f.rule))
                    n.code = r->code;
                n.reason = unknownWhy;
                m_notChecked << n;
                // Points at the entry just appended.
                it = m_notChecked.end() - 1;
            }
            ++it->references;
        }
    };
    const auto unresolved = [&](const QHash<QString, Finding> &refs, const QSet<QString> &here,
                                const QSet<QString> &earlier) {
        QList<Finding> out;
        // The references are keyed by value, so each distinct key gives at most one finding, in
        // hash order until the final sort.
        for (auto it = refs.constBegin(); it != refs.constEnd(); ++it)
            if (!here.contains(it.key()) && !earlier.contains(it.key()))
                out.append(it.value());
        return out;
    };
    QSet<QString> declaredCommitments = month.commitments;
    // A commitment reference resolves against both this month's commitments and the carried-over
    // ones.
    declaredCommitments.unite(month.carriedOver);
    decide(unresolved(month.commitmentRefs, declaredCommitments, before.commitments),
           before.known || before.commitmentsKnown);
    decide(unresolved(month.creditorRefs, month.creditors, before.creditors),
           before.known || before.creditorsKnown);
    decide(unresolved(month.unitRefs, month.units, before.units), before.known || before.unitsKnown);
    decide(unresolved(month.programmeRefs, month.programmes, before.programmes),
           before.known || before.programmesKnown);
    decide(unresolved(month.actionRefs, month.actions, before.actions),
           before.known || before.actionsKnown);
    // A tax withheld this month may be on a commitment sent in an earlier month.
    QList<Finding> orphans;
    const auto orphan = [&](const QList<Located> &withholdings, const QSet<QString> &here) {
        // An empty value is skipped. Ordinary withholdings match only the month's commitments, and
        // RP withholdings only its carried-over ones; both may also match any commitment from
        // earlier months.
        for (const Located &w : withholdings)
            if (!w.value.isEmpty() && !here.contains(w.value) && !before.commitments.contains(w.value))
                orphans << w.where;
    };
    orphan(month.withholdings, month.commitments);
    orphan(month.rpWithholdings, month.carriedOver);
    decide(orphans, before.known || before.commitmentsKnown);
    // The record name is the third '/' section stripped of its index:
    // "/EmpenhoseRP/Empenho[3]/valorEmpenho" gives "Empenho". Only cross-month findings without a
    // host table get one.
    for (Finding &f : cross)
        if (f.hostTable.isEmpty())
            if (const HostSource *s = hostSourceOf(f.path.section(QLatin1Char('/'), 2, 2).section(QLatin1Char('['), 0, 0))) {
                f.hostTable = s->table;
                f.fix = s->fix;
            }
    found << cross;

    // A rule text no Rule matches keeps an empty code and the default severity.
    for (Finding &f : found)
        if (const Rule *r = ruleOf(f.rule)) {
            f.code = r->code;
            f.severity = r->severity;
        }
    // A file that breaks off comes first: nothing after it is read.
    std::stable_sort(found.begin(), found.end(), [](const Finding &a, const Finding &b) {
        static const QStringList order{QStringLiteral("CadastrosAuxiliares.xml"),
                                       QStringLiteral("LancamentosContabeis.xml"), QStringLiteral("EmpenhoseRP.xml")};
        const auto broken = [](const Finding &f) { return f.rule == R::Malformed || f.rule == R::EmptyFile; };
        if (broken(a) != broken(b))
            return broken(a);
        if (a.file != b.file)
            return order.indexOf(a.file) < order.indexOf(b.file);
        return a.line < b.line;
    });
    if (findings)
        *findings = found;
    // Clean means no findings only; notChecked may still hold entries.
    return found.isEmpty() ? Outcome::Clean : Outcome::Findings;
}

} // namespace validate
