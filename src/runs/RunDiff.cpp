/*
 * Compares the SAGRES month files of two export folders record by record. Each record gets an
 * identity made of its element name, the key fields that recordKey lists (or its position when it
 * has none) and an occurrence number. A first streaming pass of each file stores only identities,
 * labels and SHA-1 content hashes, which is enough to find removed, added and changed records. A
 * second pass rereads just the changed records whole from both files, and compareRecords pairs
 * their fields and items. MonthDiff keeps the result, and text() renders it per file.
 */
#include "runs/RunDiff.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>

#include <optional>

namespace {

// The entry item element and the value field that item comparison treats on its own.
const QString ItemName = QStringLiteral("LancamentoContabilItem");
const QString ItemValue = QStringLiteral("valorLancado");

// One record read whole: its leaf elements by path, its items (of an entry)
// each as the text of its elements but the value, with the value.
struct Record {
    QString element;
    QList<std::pair<QString, QString>> fields;
    QList<std::pair<QString, QString>> items;

    // A linear search that returns the first match. A missing path and an empty text both give an
    // empty string.
    QString value(const QString &path) const
    {
        for (const auto &f : fields)
            if (f.first == path)
                return f.second;
        return QString();
    }
    // The separator bytes keep "a"+"bc" from hashing the same as "ab"+"c", and they keep fields
    // apart from items. Fields and items are hashed in order, so the same fields in another order
    // give a different hash.
    QByteArray hash() const
    {
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (const auto &f : fields)
            h.addData(QStringView(f.first).toUtf8() + '\x1f' + f.second.toUtf8() + '\x1e');
        h.addData(QByteArrayView("\x1d"));
        for (const auto &i : items)
            h.addData(i.first.toUtf8() + '\x1f' + i.second.toUtf8() + '\x1e');
        return h.result();
    }
};

// The records of a file one at a time, as they stream by.
class RecordReader {
public:
    explicit RecordReader(const QString &path) : m_file(path) {}

    // Must succeed before next() is called.
    bool open(QString *error)
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Não foi possível ler o arquivo %1: %2")
                         .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString());
            return false;
        }
        m_xml.setDevice(&m_file);
        return true;
    }

    // The next record, or nothing at the end of the document or on a fault (see failed()).
    std::optional<Record> next()
    {
        // Depth counts from the current record's element. Text gathers Characters and is cleared
        // at every start and end tag, so only an element with no child element (leaf still true at
        // its end) yields a field. For example,
        // <Empenho><numeroEmpenho>12</numeroEmpenho></Empenho> gives element "Empenho" and the
        // field ("numeroEmpenho", "12").
        int depth = 0;
        Record r;
        QStringList path;       // local names below the record
        QString text;
        bool leaf = false;
        int itemDepth = -1;     // path size at the item's element, -1 outside an item
        QList<std::pair<QString, QString>> item;
        // Joins an item's fields other than the value as "path=text" with ", ", and returns the
        // value apart. For example, [("conta","1.1"), ("valorLancado","10")] gives ("conta=1.1",
        // "10"). If the value appears twice, the last one wins.
        const auto itemText = [&item] {
            QStringList parts;
            QString value;
            for (const auto &f : std::as_const(item)) {
                if (f.first == ItemValue)
                    value = f.second;
                else
                    parts << f.first + QLatin1Char('=') + f.second;
            }
            return std::pair<QString, QString>(parts.join(QStringLiteral(", ")), value);
        };
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType t = m_xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                // The document's first start tag is the root, which holds the records. Only the
                // flag notes it.
                if (!m_inRoot) {
                    m_inRoot = true;
                    continue;
                }
                if (depth == 0) {
                    r.element = m_xml.name().toString();
                } else {
                    path << m_xml.name().toString();
                    // Only an item directly under the record starts one, so itemDepth is then 1.
                    if (depth == 1 && path.last() == ItemName) {
                        itemDepth = int(path.size());
                        item.clear();
                    }
                }
                ++depth;
                text.clear();
                leaf = true;
            } else if (t == QXmlStreamReader::Characters) {
                text += m_xml.text();
            } else if (t == QXmlStreamReader::EndElement) {
                // The root's end tag arrives at depth 0. The loop then runs on to the end of the
                // document and returns nothing.
                if (depth == 0) { // the root ends
                    m_inRoot = false;
                    continue;
                }
                --depth;
                // The reader keeps its position, so the next call resumes with the following
                // record.
                if (depth == 0)
                    return r;
                if (leaf) {
                    if (itemDepth > 0) {
                        // Inside an item the current-account wrapper says nothing.
                        QStringList rel = path.mid(itemDepth);
                        if (!rel.isEmpty() && rel.first() == QLatin1String("ContaCorrente"))
                            rel.removeFirst();
                        item.append({rel.join(QLatin1Char('/')), text});
                    } else {
                        r.fields.append({path.join(QLatin1Char('/')), text});
                    }
                }
                // This runs before removeLast, so the path is as long as itemDepth exactly when
                // the item's own element closes.
                if (itemDepth == int(path.size())) {
                    r.items.append(itemText());
                    itemDepth = -1;
                }
                path.removeLast();
                leaf = false;
                text.clear();
            }
        }
        // Reached both at the end and on a fault. Callers must ask failed() to tell the two apart.
        return std::nullopt;
    }

    bool failed(QString *error) const
    {
        // An XML fault is reported with its line number. Otherwise the file error is reported.
        if (!m_xml.hasError() && m_file.error() == QFileDevice::NoError)
            return false;
        *error = QStringLiteral("Não foi possível ler o arquivo %1: %2")
                     .arg(QDir::toNativeSeparators(m_file.fileName()),
                          m_xml.hasError() ? QStringLiteral("XML inválido na linha %1: %2")
                                                 .arg(m_xml.lineNumber())
                                                 .arg(m_xml.errorString())
                                           : m_file.errorString());
        return true;
    }

private:
    QFile m_file;
    QXmlStreamReader m_xml;
    bool m_inRoot = false;
};

// Elements each run gives anew, whatever the data: the sequence of a
// reconciliation line comes from a generator as the run records it.
void dropRunNumbers(Record *r)
{
    // Only a top-level field named exactly numeroSequencial is removed, and it goes before hashing
    // so it never shows up as a change.
    if (r->element == QLatin1String("ConciliacaoBancaria"))
        r->fields.removeIf([](const auto &f) { return f.first == QLatin1String("numeroSequencial"); });
}

// A key field missing from the record shows as "name=". Elements without listed keys are
// identified by position, so a record inserted early shifts the identity of every later record of
// that kind. Those records then show up as removed and added.
QString keyText(const Record &r, const QStringList &keyFields, qint64 place)
{
    if (r.element == QLatin1String("PrestacaoContas"))
        return QString();
    if (keyFields.isEmpty())
        return QStringLiteral("posição %1").arg(place);
    QStringList parts;
    for (const QString &f : keyFields)
        parts << f + QLatin1Char('=') + r.value(f);
    return parts.join(QStringLiteral(", "));
}

// Every record of a file by its key, in file order, with its content hash.
struct FileIndex {
    QList<QString> order;              // ids in file order
    QHash<QString, QByteArray> hashes; // id -> content hash
    QHash<QString, std::pair<QString, QString>> labels; // id -> element, key
    qint64 records = 0;
};

// A record's identity in a file: its element and key, and, for a key met
// again in the same file, the number of its occurrence.
class Identities {
public:
    // The occurrence number is always part of the identity, but it is added to the shown key only
    // from the second occurrence on. For example, two Fornecedor records with cpfCnpjCredor=1 get
    // identities ending in 1 and 2, and the second one shows "cpfCnpjCredor=1 (ocorrência 2)".
    // Repeated keys are therefore paired by their order in each file.
    QString of(const Record &r, qint64 place, QString *key)
    {
        *key = keyText(r, recordKey(r.element), place);
        const QString base = r.element + QLatin1Char('\x1f') + *key;
        const int seen = ++m_seen[base];
        if (seen > 1)
            *key += QStringLiteral(" (ocorrência %1)").arg(seen);
        return base + QLatin1Char('\x1f') + QString::number(seen);
    }

private:
    QHash<QString, int> m_seen;
};

// Reads every record of path in order, its run numbers dropped, and hands
// it on with its identity and key; false with *error when the file fails.
template<typename Visit>
bool eachRecord(const QString &path, QString *error, Visit visit)
{
    // Both passes go through here with fresh Identities and position counting from 1, so the
    // identities of indexFile and readRecords agree.
    RecordReader reader(path);
    if (!reader.open(error))
        return false;
    Identities ids;
    qint64 place = 0;
    while (std::optional<Record> r = reader.next()) {
        // Run numbers are dropped before the identity and the hash, so a new sequence alone
        // changes nothing.
        dropRunNumbers(&*r);
        QString key;
        const QString id = ids.of(*r, ++place, &key);
        visit(id, key, *r);
    }
    // The loop ends on nothing, and failed() decides whether that was the end or a fault.
    return !reader.failed(error);
}

bool indexFile(const QString &path, FileIndex *index, QString *error)
{
    // Keeps only the identity, hash and label of each record, not its content. PrestacaoContas is
    // left out of the record count.
    return eachRecord(path, error, [index](const QString &id, const QString &key, const Record &r) {
        index->order.append(id);
        index->hashes.insert(id, r.hash());
        index->labels.insert(id, {r.element, key});
        if (r.element != QLatin1String("PrestacaoContas"))
            ++index->records;
    });
}

// Fields are matched by path. If a path repeats within a record, the map keeps its last value from
// before. Fields found only after are marked as absent before, and fields found only before as
// absent after.
QList<FieldChange> compareRecords(const Record &before, const Record &after)
{
    QList<FieldChange> changes;
    QMap<QString, QString> old;
    for (const auto &f : before.fields)
        old.insert(f.first, f.second);
    QSet<QString> seen;
    for (const auto &f : after.fields) {
        seen.insert(f.first);
        const auto it = old.constFind(f.first);
        if (it == old.constEnd())
            changes.append({f.first, QString(), f.second, false, true});
        else if (it.value() != f.second)
            changes.append({f.first, it.value(), f.second});
    }
    for (const auto &f : before.fields)
        if (!seen.contains(f.first))
            changes.append({f.first, f.second, QString(), true, false});

    // Items have no key of their own: those alike but for their value are
    // paired in order; the rest came or went.
    QMultiMap<QString, QString> oldItems;
    for (const auto &i : before.items)
        oldItems.insert(i.first, i.second);
    QList<std::pair<QString, QString>> added;
    for (const auto &i : after.items) {
        // First drops the items that are the same in text and value.
        auto same = oldItems.find(i.first, i.second);
        if (same != oldItems.end()) {
            oldItems.erase(same);
            continue;
        }
        added.append(i);
    }
    QList<std::pair<QString, QString>> stillAdded;
    // An added item whose text matches a remaining old item is taken as a value change. For
    // example, before [("conta=1","10")] and after [("conta=1","12")] gives "item (conta=1)
    // valorLancado" changing from 10 to 12.
    for (const auto &i : std::as_const(added)) {
        auto alike = oldItems.find(i.first);
        if (alike != oldItems.end()) {
            changes.append({QStringLiteral("item (%1) %2").arg(i.first, ItemValue), alike.value(), i.second});
            oldItems.erase(alike);
        } else {
            stillAdded.append(i);
        }
    }
    // Old items left unpaired were removed, and unpaired new items were added. Both are shown as
    // "(text) valorLancado=value".
    for (auto it = oldItems.cbegin(); it != oldItems.cend(); ++it)
        changes.append({QStringLiteral("item"), QStringLiteral("(%1) %2=%3").arg(it.key(), ItemValue, it.value()),
                        QString(), true, false});
    for (const auto &i : std::as_const(stillAdded))
        changes.append({QStringLiteral("item"), QString(), QStringLiteral("(%1) %2=%3").arg(i.first, ItemValue, i.second),
                        false, true});
    return changes;
}

// The records of path whose id is in wanted, read whole.
bool readRecords(const QString &path, const QSet<QString> &wanted, QHash<QString, Record> *records, QString *error)
{
    // The record is moved into the map, because eachRecord is done with it after the visit.
    return eachRecord(path, error, [&](const QString &id, const QString &, Record &r) {
        if (wanted.contains(id))
            records->insert(id, std::move(r));
    });
}

} // namespace

QStringList monthFileNames()
{
    // The files compared, in the order text() lists them.
    return {QStringLiteral("CadastrosAuxiliares.xml"), QStringLiteral("LancamentosContabeis.xml"),
            QStringLiteral("EmpenhoseRP.xml")};
}

QStringList recordKey(const QString &element)
{
    // Key fields are leaf paths under the record. Decreto uses nested paths joined by '/'.
    static const QHash<QString, QStringList> keys = {
        {QStringLiteral("Orcamento"), {QStringLiteral("anoVigeLoa")}},
        {QStringLiteral("UnidadeOrcamentaria"), {QStringLiteral("codigoUnidOrcamentaria")}},
        {QStringLiteral("Programa"), {QStringLiteral("codigoPrograma")}},
        {QStringLiteral("Acao"), {QStringLiteral("codigoAcao")}},
        {QStringLiteral("CadastroContaBancaria"),
         {QStringLiteral("codigoBanco"), QStringLiteral("codigoAgencia"), QStringLiteral("numeroContBancaria")}},
        {QStringLiteral("Decreto"), {QStringLiteral("numeroDecreto/numero"), QStringLiteral("numeroDecreto/ano")}},
        {QStringLiteral("ConciliacaoBancaria"),
         {QStringLiteral("codigoBanco"), QStringLiteral("codigoAgencia"), QStringLiteral("numeroContBancaria"),
          QStringLiteral("tipoConcBancaria"), QStringLiteral("dataFatoConciliado")}},
        {QStringLiteral("Fornecedor"), {QStringLiteral("cpfCnpjCredor")}},
        {QStringLiteral("AgentePolitico"), {QStringLiteral("cpfAgenPolitico")}},
        {QStringLiteral("Ordenador"),
         {QStringLiteral("cpfAgenPolitico"), QStringLiteral("codigoUnidOrcamentaria"),
          QStringLiteral("tipoDataVigencia")}},
        {QStringLiteral("Gestor"), {QStringLiteral("cpfGestor"), QStringLiteral("tipoDataVigencia")}},
        {QStringLiteral("Empenho"), {QStringLiteral("codigoUnidOrcamentaria"), QStringLiteral("numeroEmpenho")}},
        {QStringLiteral("Retencao"),
         {QStringLiteral("codigoUnidOrcamentaria"), QStringLiteral("numeroEmpenho"),
          QStringLiteral("numeroDocuPagamento"), QStringLiteral("tipoRetencao")}},
        {QStringLiteral("RestosApagar"),
         {QStringLiteral("codigoUnidOrcamentaria"), QStringLiteral("anoEmisEmpenho"), QStringLiteral("numeroRp")}},
        {QStringLiteral("RetencaoRP"),
         {QStringLiteral("codigoUnidOrcamentaria"), QStringLiteral("anoEmisRp"), QStringLiteral("numeroEmpenho"),
          QStringLiteral("naDocumento"), QStringLiteral("tipoRetencao")}},
        {QStringLiteral("LancamentoContabil"), {QStringLiteral("numeroRegiOuLancamento")}},
    };
    // An unknown element gives an empty list, so keyText falls back to its position.
    return keys.value(element);
}

bool MonthDiff::same() const
{
    // True only when there are no record changes and each file is present in both folders or in
    // neither.
    if (!changes.isEmpty())
        return false;
    for (const FileComparison &f : files)
        if (f.inOld != f.inNew)
            return false;
    return true;
}

int MonthDiff::count(RecordChange::Kind kind) const
{
    int n = 0;
    for (const RecordChange &c : changes)
        n += c.kind == kind ? 1 : 0;
    return n;
}

namespace {

// One value on one line, whatever breaks the host text holds.
QString oneLine(const QString &value)
{
    QString shown = value;
    // The backslash is escaped first, so a literal "\n" in the data shows as "\\n" and can't be
    // taken for an escaped line break.
    shown.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    shown.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return shown;
}

} // namespace

QString MonthDiff::text() const
{
    QString out;
    out += QStringLiteral("Exportação anterior: %1\n").arg(QDir::toNativeSeparators(oldFolder));
    out += QStringLiteral("Exportação nova:     %1\n").arg(QDir::toNativeSeparators(newFolder));
    for (const FileComparison &f : files) {
        out += QLatin1Char('\n');
        // A file absent on both sides leaves only the blank line.
        if (!f.inOld && !f.inNew)
            continue;
        if (!f.inOld)
            out += QStringLiteral("%1: só na exportação nova (%2 registros)\n").arg(f.name).arg(f.newRecords);
        else if (!f.inNew)
            out += QStringLiteral("%1: só na exportação anterior (%2 registros)\n").arg(f.name).arg(f.oldRecords);
        else
            out += QStringLiteral("%1: %2 registros antes, %3 agora\n").arg(f.name).arg(f.oldRecords).arg(f.newRecords);
        for (const RecordChange &c : changes) {
            if (c.file != f.name)
                continue;
            const char *mark = c.kind == RecordChange::Kind::Added     ? "+ incluído"
                               : c.kind == RecordChange::Kind::Removed ? "- removido"
                                                                       : "~ alterado";
            out += QStringLiteral("  %1 %2%3\n")
                       .arg(QString::fromUtf8(mark), c.element,
                            c.key.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(oneLine(c.key)));
            for (const FieldChange &fc : c.fields) {
                // Only whole item additions and removals carry the element "item". A paired value
                // change has its own "item (...)" path and prints as before -> after.
                if (fc.element == QLatin1String("item"))
                    out += !fc.inBefore ? QStringLiteral("      item incluído: %1\n").arg(oneLine(fc.after))
                                        : QStringLiteral("      item removido: %1\n").arg(oneLine(fc.before));
                else
                    out += QStringLiteral("      %1: %2 -> %3\n")
                               .arg(oneLine(fc.element), fc.inBefore ? oneLine(fc.before) : QStringLiteral("(ausente)"),
                                    fc.inAfter ? oneLine(fc.after) : QStringLiteral("(ausente)"));
            }
        }
    }
    out += QLatin1Char('\n');
    if (same())
        out += QStringLiteral("Nenhuma diferença.\n");
    else
        out += QStringLiteral("Diferenças: %1 incluídos, %2 removidos, %3 alterados\n")
                   .arg(count(RecordChange::Kind::Added))
                   .arg(count(RecordChange::Kind::Removed))
                   .arg(count(RecordChange::Kind::Changed));
    return out;
}

// Returns Unreadable, with *error set, when any file fails to read (leaving *diff partly filled)
// or when neither folder holds any of the files.
DiffStatus compareMonths(const QString &oldFolder, const QString &newFolder, MonthDiff *diff, QString *error)
{
    *diff = MonthDiff();
    diff->oldFolder = oldFolder;
    diff->newFolder = newFolder;
    bool any = false;
    for (const QString &name : monthFileNames()) {
        FileComparison f;
        f.name = name;
        const QString oldPath = QDir(oldFolder).filePath(name);
        const QString newPath = QDir(newFolder).filePath(name);
        f.inOld = QFileInfo(oldPath).isFile();
        f.inNew = QFileInfo(newPath).isFile();
        any = any || f.inOld || f.inNew;
        FileIndex before, after;
        if ((f.inOld && !indexFile(oldPath, &before, error)) || (f.inNew && !indexFile(newPath, &after, error)))
            return DiffStatus::Unreadable;
        f.oldRecords = before.records;
        f.newRecords = after.records;
        diff->files.append(f);
        // A file on one side only gets its counts, but no record changes.
        if (!f.inOld || !f.inNew)
            continue;

        QSet<QString> changed;
        // Removals follow the old file's order, while additions and changes follow the new file's
        // order.
        for (const QString &id : std::as_const(before.order)) {
            const auto it = after.hashes.constFind(id);
            if (it == after.hashes.constEnd()) {
                const auto &label = before.labels.value(id);
                diff->changes.append({RecordChange::Kind::Removed, name, label.first, label.second, {}});
            } else if (it.value() != before.hashes.value(id)) {
                changed.insert(id);
            }
        }
        for (const QString &id : std::as_const(after.order))
            if (!before.hashes.contains(id)) {
                const auto &label = after.labels.value(id);
                diff->changes.append({RecordChange::Kind::Added, name, label.first, label.second, {}});
            }
        if (changed.isEmpty())
            continue;
        // Only the records that changed are read whole, from both files.
        QHash<QString, Record> oldRecords, newRecords;
        // The second pass reads only the changed identities from each file.
        if (!readRecords(oldPath, changed, &oldRecords, error) || !readRecords(newPath, changed, &newRecords, error))
            return DiffStatus::Unreadable;
        for (const QString &id : std::as_const(after.order)) {
            if (!changed.contains(id))
                continue;
            const auto &label = after.labels.value(id);
            diff->changes.append({RecordChange::Kind::Changed, name, label.first, label.second,
                                  compareRecords(oldRecords.value(id), newRecords.value(id))});
        }
    }
    if (!any) {
        *error = QStringLiteral("Nenhum arquivo do SAGRES em %1 nem em %2")
                     .arg(QDir::toNativeSeparators(oldFolder), QDir::toNativeSeparators(newFolder));
        return DiffStatus::Unreadable;
    }
    return DiffStatus::Done;
}
