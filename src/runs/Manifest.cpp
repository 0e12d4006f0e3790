/*
 * Summarizes written SAGRES files and keeps the record of an export run. summarizeFolder hands
 * each file that is present to summarizeFile. summarizeFile streams the file once, feeding each
 * chunk both to a SHA-256 hash and to RecordCounter, which fills FileSummary::elements by scanning
 * the file's indentation instead of parsing XML. toJson turns a RunManifest and its file summaries
 * into JSON with masked CPFs, write stores that JSON beside the files, and read loads it back into
 * the same fields.
 */
#include "runs/Manifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/CheckedFile.h"

// Adds up every counted element except PrestacaoContas, LancamentoContabilItem and any key with a
// colon. For example, {PrestacaoContas:1, Empenho:3, LancamentoContabilItem:5} gives 3.
qint64 FileSummary::records() const
{
    qint64 n = 0;
    for (auto it = elements.cbegin(); it != elements.cend(); ++it)
        if (it.key() != QLatin1String("PrestacaoContas") && it.key() != QLatin1String("LancamentoContabilItem")
            && !it.key().contains(QLatin1Char(':')))
            n += it.value();
    return n;
}

namespace {

// Counts the record elements of a SAGRES file from its layout: one element
// per line, two spaces of indentation per level, text never holding a raw
// "<". A line at a time, so a month of entries costs a fraction of parsing it.
class RecordCounter {
public:
    // The caller's map is untouched until finish() copies the totals into it.
    explicit RecordCounter(QMap<QString, qint64> *counts) : m_counts(counts) {}

    // Splits each chunk at newlines. A line cut by the chunk boundary waits in m_pending until a
    // later chunk supplies its end. For example, "  <A>\n  <B" handles "  <A>" now and keeps "
    // <B".
    void add(const QByteArray &chunk)
    {
        qsizetype from = 0;
        while (from < chunk.size()) {
            const qsizetype end = chunk.indexOf('\n', from);
            if (end < 0) {
                m_pending += chunk.mid(from);
                return;
            }
            // With nothing pending, the line is looked at in place inside the chunk, without
            // copying it.
            if (m_pending.isEmpty()) {
                line(QByteArrayView(chunk).sliced(from, end - from));
            } else {
                m_pending += QByteArrayView(chunk).sliced(from, end - from);
                line(m_pending);
                m_pending.clear();
            }
            from = end + 1;
        }
    }
    // Must run once after the last add(). It handles a last line that has no newline, then copies
    // the counts into the caller's map, converting the UTF-8 keys.
    void finish()
    {
        line(m_pending);
        m_pending.clear();
        for (auto it = m_found.cbegin(); it != m_found.cend(); ++it)
            m_counts->insert(QString::fromUtf8(it.key()), it.value());
    }

private:
    // Only lines whose first non-space is '<' at an even indentation count as element starts.
    // Closing tags, processing instructions, and comments or declarations are ignored.
    void line(QByteArrayView text)
    {
        qsizetype indent = 0;
        while (indent < text.size() && text[indent] == ' ')
            ++indent;
        if (indent + 1 >= text.size() || text[indent] != '<' || indent % 2)
            return;
        const char first = text[indent + 1];
        if (first == '/' || first == '?' || first == '!')
            return;
        // The name ends at '>', a space or '/', so "  <Empenho x=\"1\">" yields "Empenho".
        qsizetype nameEnd = indent + 1;
        while (nameEnd < text.size() && text[nameEnd] != '>' && text[nameEnd] != ' ' && text[nameEnd] != '/')
            ++nameEnd;
        const QByteArrayView name = text.sliced(indent + 1, nameEnd - indent - 1);
        const qsizetype depth = indent / 2;
        // An element can sit at most one level below the deepest open element. For example, a
        // first line indented by two spaces, with no root yet, is skipped.
        if (depth > m_open.size())
            return; // not an element of this layout
        // Cutting the stack to depth drops the elements that closed before this line, so
        // m_open.last() becomes this element's parent.
        m_open.resize(depth);
        // Counts each child of the root, each LancamentoContabilItem one level below one, and each
        // element whose parent is ContaCorrente. The depth > 1 test keeps last() from being called
        // on an empty stack.
        if (depth == 1 || (depth == 2 && name == "LancamentoContabilItem")
            || (depth > 1 && m_open.last() == "ContaCorrente"))
            ++m_found[name.toByteArray()];
        // Every element is pushed, even one that closes on the same line. A later line at the same
        // or a lower depth pops it.
        m_open.append(name.toByteArray());
    }

    QMap<QString, qint64> *m_counts;
    // Counts are keyed by raw name bytes during the scan and converted only once, in finish().
    QHash<QByteArray, qint64> m_found;
    QList<QByteArray> m_open; // the element open at each level above the line
    // The bytes of a line whose newline has not arrived yet.
    QByteArray m_pending;
};

} // namespace

// On failure, *summary may already hold the name and partial counts, because it is reset before
// reading.
bool summarizeFile(const QString &path, FileSummary *summary, QString *error)
{
    QFile file(path);
    const auto fail = [&](const QString &cause) {
        *error = QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(QDir::toNativeSeparators(path), cause);
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Only the file name is kept, not the folder.
    summary->name = QFileInfo(path).fileName();
    summary->size = 0;
    summary->elements.clear();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    RecordCounter counter(&summary->elements);
    for (;;) {
        // Reading in 256 KiB chunks keeps memory flat, whatever the file size.
        const QByteArray chunk = file.read(256 * 1024);
        if (chunk.isEmpty()) {
            // read() also returns nothing on error, so error() tells a failure apart from the end
            // of the file.
            if (file.error() != QFileDevice::NoError)
                return fail(file.errorString());
            break;
        }
        hash.addData(chunk);
        summary->size += chunk.size();
        counter.add(chunk);
    }
    counter.finish();
    // toHex gives lower-case hex digits.
    summary->sha256 = hash.result().toHex();
    return true;
}

// Keeps only the ASCII digits, takes the last four, pads them on the left with '*' and puts a dash
// after the second. For example, "123.456.789-35" becomes "***.***.*89-35" and "7" becomes
// "***.***.**-*7". Text with no digits gives an empty string.
QString cpfLastDigits(const QString &cpf)
{
    QString digits;
    for (const QChar c : cpf)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (digits.isEmpty())
        return QString();
    return QStringLiteral("***.***.*") + digits.right(4).rightJustified(4, QLatin1Char('*')).insert(2, QLatin1Char('-'));
}

// The CPFs are masked here, so a manifest never stores whole numbers, and read() can only get the
// masked form back.
QByteArray RunManifest::toJson() const
{
    QJsonObject options{{QStringLiteral("month"), month},
                        {QStringLiteral("year"), year},
                        {QStringLiteral("entity"), entityCode},
                        {QStringLiteral("entityName"), entityName},
                        {QStringLiteral("unit"), unitCode},
                        {QStringLiteral("consolidated"), consolidated},
                        {QStringLiteral("statementPlan"), statementPlan},
                        {QStringLiteral("cpfContador"), cpfLastDigits(cpfContador)},
                        {QStringLiteral("cpfGestor"), cpfLastDigits(cpfGestor)}};
    // The records count is worked out by records() at write time. The per-kind counts go into a
    // nested object.
    QJsonArray fileList;
    for (const FileSummary &f : files) {
        QJsonObject counts;
        for (auto it = f.elements.cbegin(); it != f.elements.cend(); ++it)
            counts.insert(it.key(), it.value());
        fileList.append(QJsonObject{{QStringLiteral("name"), f.name},
                                    {QStringLiteral("size"), f.size},
                                    {QStringLiteral("sha256"), QString::fromLatin1(f.sha256)},
                                    {QStringLiteral("records"), f.records()},
                                    {QStringLiteral("elements"), counts}});
    }
    // The start and end times are written as UTC in ISO form.
    const QJsonObject root{{QStringLiteral("program"), QStringLiteral("sagres-rr2014")},
                           {QStringLiteral("version"), programVersion},
                           {QStringLiteral("database"), database},
                           {QStringLiteral("options"), options},
                           {QStringLiteral("user"), user},
                           {QStringLiteral("started"), started.toUTC().toString(Qt::ISODate)},
                           {QStringLiteral("ended"), ended.toUTC().toString(Qt::ISODate)},
                           {QStringLiteral("result"), result},
                           {QStringLiteral("errorsLogged"), errorsLogged},
                           {QStringLiteral("files"), fileList}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Fails only when the file can't be opened or its root isn't a JSON object. Any missing key falls
// back to an empty string, 0, false or an invalid date.
bool RunManifest::read(const QString &path, RunManifest *m, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Não foi possível ler %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 não é um manifesto válido: %2").arg(QDir::toNativeSeparators(path), parse.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    const QJsonObject o = root.value(QStringLiteral("options")).toObject();
    *m = RunManifest();
    m->programVersion = root.value(QStringLiteral("version")).toString();
    m->database = root.value(QStringLiteral("database")).toString();
    m->user = root.value(QStringLiteral("user")).toString();
    m->started = QDateTime::fromString(root.value(QStringLiteral("started")).toString(), Qt::ISODate);
    m->ended = QDateTime::fromString(root.value(QStringLiteral("ended")).toString(), Qt::ISODate);
    m->result = root.value(QStringLiteral("result")).toString();
    m->errorsLogged = root.value(QStringLiteral("errorsLogged")).toInt();
    m->month = o.value(QStringLiteral("month")).toInt();
    m->year = o.value(QStringLiteral("year")).toString();
    m->entityCode = o.value(QStringLiteral("entity")).toString();
    m->entityName = o.value(QStringLiteral("entityName")).toString();
    m->unitCode = o.value(QStringLiteral("unit")).toString();
    // A missing "consolidated" reads as false, although a fresh RunManifest starts out true.
    m->consolidated = o.value(QStringLiteral("consolidated")).toBool();
    m->statementPlan = o.value(QStringLiteral("statementPlan")).toString();
    m->cpfContador = o.value(QStringLiteral("cpfContador")).toString();
    m->cpfGestor = o.value(QStringLiteral("cpfGestor")).toString();
    for (const QJsonValue &v : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject f = v.toObject();
        FileSummary s;
        s.name = f.value(QStringLiteral("name")).toString();
        // The size and counts are read as doubles, so values past the int range come back whole.
        s.size = qint64(f.value(QStringLiteral("size")).toDouble());
        s.sha256 = f.value(QStringLiteral("sha256")).toString().toLatin1();
        const QJsonObject counts = f.value(QStringLiteral("elements")).toObject();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            s.elements.insert(it.key(), qint64(it.value().toDouble()));
        m->files.append(s);
    }
    return true;
}

// Names missing from the folder are skipped without error. The first unreadable file stops the
// loop, leaving files with only the summaries made so far.
bool RunManifest::summarizeFolder(const QString &folder, const QStringList &names, QString *error)
{
    files.clear();
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo::exists(path))
            continue;
        FileSummary s;
        if (!summarizeFile(path, &s, error))
            return false;
        files.append(s);
    }
    return true;
}

bool RunManifest::write(const QString &folder, QString *error) const
{
    // The JSON is built at call time and stored as MANIFEST.json in folder.
    return CheckedFile::writeFile(QDir(folder).filePath(fileName()), toJson(), error);
}
