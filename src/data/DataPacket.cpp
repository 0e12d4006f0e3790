/*
 * Reads and writes a client table kept as an XML data packet. load reads a file's bytes.
 * loadFromData rejects empty input, decodes the bytes with decodeInput and feeds them to a
 * QXmlStreamReader, which PacketReader walks from DATAPACKET through METADATA/FIELDS/FIELD to
 * ROWDATA/ROW, filling temporary lists. Only after the whole read succeeds are those lists
 * assigned to fields and rows. build does the reverse: it checks each field, writes one FIELD
 * element per field, then writes one ROW per row with an attribute for each non-null value,
 * formatted per its column's Kind. toXml and save both go through build, and the accessors find
 * columns by case-insensitive name.
 */
#include "data/DataPacket.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <QXmlStreamReader>

#include "base/CheckedFile.h"
#include "base/XmlText.h"

#include <climits>
#include <cmath>
#include <optional>

#include "data/DataPacketCodec.h"

using namespace DataPacketCodec;

namespace {
// Appends s escaped for a double-quoted attribute; line breaks and tabs as character references so
// that attribute-value normalisation does not turn them into spaces. False on a character XML 1.0
// cannot carry at all.
bool appendEscaped(QString *out, const QString &s)
{
    // Walks UTF-16 code units and appends to out as it goes, so on a false return out already
    // holds the escaped part before the bad character.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        // A well-formed surrogate pair is one character outside the BMP and is copied unchanged;
        // only an unpaired surrogate is refused below.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out->append(c);
            out->append(s.at(++i));
            continue;
        }
        // Refused: lone surrogates, the noncharacters U+FFFE and U+FFFF, and every control below
        // 0x20 except tab, LF and CR.
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != '\t' && u != '\n' && u != '\r'))
            return false;
        switch (u) {
        case '&': out->append(QLatin1String("&amp;")); break;
        case '<': out->append(QLatin1String("&lt;")); break;
        case '>': out->append(QLatin1String("&gt;")); break;
        case '"': out->append(QLatin1String("&quot;")); break;
        case '\r': out->append(QLatin1String("&#13;")); break;
        case '\n': out->append(QLatin1String("&#10;")); break;
        case '\t': out->append(QLatin1String("&#9;")); break;
        default: out->append(c);
        }
    }
    return true;
}

// The first character must be a letter or '_', and the rest may also be digits, '-' or '.'.
// Because of this, "2x" and "a:b" fail and "x_2.a" passes. QChar's classes are Unicode-wide, so
// accented letters count as letters.
bool isXmlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool start = c.isLetter() || c == QLatin1Char('_');
        const bool rest = start || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
        if (i == 0 ? !start : !rest)
            return false;
    }
    return true;
}

// Matches the attribute name case-insensitively and returns the first match. present lets a caller
// tell an absent attribute from one with an empty value.
QString attribute(const QXmlStreamAttributes &attrs, QLatin1String name, bool *present = nullptr)
{
    for (const QXmlStreamAttribute &a : attrs) {
        if (a.name().compare(name, Qt::CaseInsensitive) == 0) {
            if (present)
                *present = true;
            return a.value().toString();
        }
    }
    if (present)
        *present = false;
    return {};
}

// Drives one pass over a reader that has not yet consumed anything. On a false return from read,
// error holds "source: linha L, coluna C: message".
class PacketReader {
public:
    PacketReader(QXmlStreamReader &reader, const QString &source) : r(reader), m_source(source) {}

    bool read(QList<DataPacketField> *fields, QList<QList<QVariant>> *rows)
    {
        // readNextStartElement also returns false at the end of input, so the reader's error is
        // checked first to tell malformed XML from a document with no elements.
        if (!r.readNextStartElement())
            return r.hasError() ? readerFailed() : fail(QStringLiteral("documento sem elemento raiz"));
        if (r.name() != QLatin1String("DATAPACKET"))
            return fail(QStringLiteral("elemento raiz <%1>, esperado <DATAPACKET>").arg(r.name().toString()));
        bool sawMetadata = false;
        // Unknown children of DATAPACKET are skipped. Each ROWDATA appends to the same rows list,
        // so rows from several ROWDATA elements add up.
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("METADATA")) {
                if (sawMetadata)
                    return fail(QStringLiteral("METADATA repetido"));
                sawMetadata = true;
                if (!readMetadata(fields))
                    return false;
            } else if (r.name() == QLatin1String("ROWDATA")) {
                // ROW attributes are matched to columns by name, so the fields must be known
                // before any ROWDATA.
                if (!sawMetadata)
                    return fail(QStringLiteral("ROWDATA antes de METADATA"));
                if (!readRowData(*fields, rows))
                    return false;
            } else {
                r.skipCurrentElement();
            }
        }
        if (r.hasError())
            return readerFailed();
        if (!sawMetadata)
            return fail(QStringLiteral("DATAPACKET sem METADATA"));
        // Reads to the end so that malformed content after the root element is still reported as a
        // failure.
        while (!r.atEnd())
            r.readNext();
        if (r.hasError())
            return readerFailed();
        return true;
    }

    QString error;

private:
    bool fail(const QString &message)
    {
        // QXmlStreamReader counts columns from 0, and the message counts them from 1.
        error = QStringLiteral("%1: %2: %3")
                    .arg(m_source, place(r.lineNumber(), r.columnNumber() + 1), message);
        return false;
    }

    bool readerFailed() { return fail(r.errorString()); }

    bool readMetadata(QList<DataPacketField> *fields)
    {
        while (r.readNextStartElement()) {
            if (r.name() != QLatin1String("FIELDS")) {
                r.skipCurrentElement();
                continue;
            }
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("FIELD")) {
                    r.skipCurrentElement();
                    continue;
                }
                if (!readField(fields))
                    return false;
                // readField leaves the reader on FIELD's start tag, and this moves past its end
                // tag, so a FIELD's children never reach the FIELD loop.
                r.skipCurrentElement(); // PARAM children, nested field lists
            }
        }
        // True when the reader has no error. Otherwise it records the reader's message and yields
        // false.
        return !r.hasError() || readerFailed();
    }

    bool readField(QList<DataPacketField> *fields)
    {
        const QXmlStreamAttributes attrs = r.attributes();
        DataPacketField f;
        f.name = attribute(attrs, QLatin1String("attrname"));
        if (f.name.isEmpty())
            return fail(QStringLiteral("FIELD sem attrname"));
        // A column is carried by ROW attributes of its name: another name
        // could hold no value, and the packet could not be written again.
        if (!isXmlName(f.name))
            return fail(QStringLiteral("nome de campo inválido: \"%1\"").arg(f.name));
        // The name check ignores case because ROW attributes are looked up by lowercased name.
        // "Id" and "ID" would claim the same values.
        for (const DataPacketField &other : std::as_const(*fields))
            if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("campo %1 repetido").arg(f.name));
        f.type = attribute(attrs, QLatin1String("fieldtype"));
        if (f.type.isEmpty())
            return fail(QStringLiteral("campo %1 sem fieldtype").arg(f.name));
        f.subtype = attribute(attrs, QLatin1String("SUBTYPE"));
        // The reader lets a lone surrogate of UTF-16 input through; a type
        // holding one names no type and could not be written again.
        if (!isXmlCarriable(f.type) || !isXmlCarriable(f.subtype))
            return fail(QStringLiteral("tipo inválido no campo %1").arg(f.name));
        // Only the value "true", in any case, sets required. An absent or any other value leaves
        // it false.
        f.required = attribute(attrs, QLatin1String("required")).compare(QLatin1String("true"), Qt::CaseInsensitive)
            == 0;
        bool present = false;
        // A WIDTH that is present but empty fails toInt and is an error. An absent WIDTH keeps the
        // default 0.
        const QString width = attribute(attrs, QLatin1String("WIDTH"), &present);
        if (present) {
            bool ok = false;
            f.width = width.toInt(&ok);
            if (!ok || f.width < 0)
                return fail(QStringLiteral("WIDTH \"%1\" inválido no campo %2").arg(width, f.name));
        }
        // The presence of DECIMALS alone sets hasDecimals, even for "0", and its value must lie in
        // 0..30.
        const QString decimals = attribute(attrs, QLatin1String("DECIMALS"), &f.hasDecimals);
        if (f.hasDecimals) {
            bool ok = false;
            f.decimals = decimals.toInt(&ok);
            if (!ok || f.decimals < 0 || f.decimals > 30)
                return fail(QStringLiteral("DECIMALS \"%1\" inválido no campo %2").arg(decimals, f.name));
        }
        fields->append(f);
        return true;
    }

    bool readRowData(const QList<DataPacketField> &fields, QList<QList<QVariant>> *rows)
    {
        // Keys are lowercased names, so a ROW attribute "NAME" finds field "Name". Kinds are
        // computed once per ROWDATA rather than once per value.
        QHash<QString, int> index;
        QList<Kind> kinds;
        for (int i = 0; i < fields.size(); ++i) {
            index.insert(fields.at(i).name.toLower(), i);
            kinds.append(kindOf(fields.at(i)));
        }
        while (r.readNextStartElement()) {
            if (r.name() != QLatin1String("ROW")) {
                r.skipCurrentElement();
                continue;
            }
            // Starts with one null per field, so any column without an attribute in this ROW stays
            // null.
            QList<QVariant> row(fields.size());
            // A 1-based number counted over all rows read so far, including rows of an earlier
            // ROWDATA, used only in the message.
            const int rowNumber = int(rows->size()) + 1;
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const int i = index.value(a.name().toString().toLower(), -1);
                if (i < 0)
                    continue; // RowState and anything unknown
                const QString text = a.value().toString();
                if (!parseValue(kinds.at(i), text, &row[i]))
                    return fail(QStringLiteral("valor \"%1\" inválido para o campo %2 (%3) no registro %4")
                                    .arg(text, fields.at(i).name, fields.at(i).type)
                                    .arg(rowNumber));
            }
            rows->append(row);
            // Moves past the ROW's end tag so that any nested elements are not taken for sibling
            // rows.
            r.skipCurrentElement(); // nested data sets
        }
        return !r.hasError() || readerFailed();
    }

    QXmlStreamReader &r;
    QString m_source;
};

} // namespace

// A linear search that returns the first case-insensitive match.
int DataPacket::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataPacket::value(int row, const QString &field) const
{
    const int i = fieldIndex(field);
    // A row may be shorter than fields when rows was filled directly. A column past its end reads
    // as null.
    if (i < 0 || row < 0 || row >= rows.size() || i >= rows.at(row).size())
        return {};
    return rows.at(row).at(i);
}

bool DataPacket::setValue(int row, const QString &field, const QVariant &value)
{
    const int i = fieldIndex(field);
    if (i < 0 || row < 0 || row >= rows.size())
        return false;
    QList<QVariant> &r = rows[row];
    // Pads a short row with nulls so index i exists before assignment.
    if (r.size() < fields.size())
        r.resize(fields.size());
    r[i] = value;
    return true;
}

int DataPacket::appendRow()
{
    // The new row has as many nulls as there are fields now. Fields added later leave it short,
    // which value and setValue tolerate.
    rows.append(QList<QVariant>(fields.size()));
    return int(rows.size()) - 1;
}

bool DataPacket::load(const QString &path, QString *error)
{
    // Native separators are used only in messages. The file is opened with path as given.
    const QString source = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: não foi possível abrir o arquivo: %2").arg(source, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll signals failure only through the device error, so it is checked here.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("%1: erro de leitura: %2").arg(source, file.errorString());
        return false;
    }
    return loadFromData(bytes, error, source);
}

bool DataPacket::loadFromData(const QByteArray &bytes, QString *error, const QString &sourceName)
{
    const QString source = sourceName.isEmpty() ? QStringLiteral("(dados)") : sourceName;
    QString problem;
    if (bytes.isEmpty() || bytes == "\xEF\xBB\xBF")
        problem = place(1, 1) + QStringLiteral(": arquivo vazio");
    Decoded input;
    if (problem.isEmpty())
        decodeInput(bytes, &input, &problem);
    if (!problem.isEmpty()) {
        if (error)
            *error = source + QStringLiteral(": ") + problem;
        return false;
    }
    QXmlStreamReader reader;
    // UTF-16/32 input stays as bytes so the reader detects the encoding and decodes it itself.
    if (input.useRaw)
        reader.addData(input.raw);
    else
        reader.addData(input.text);
    PacketReader packetReader(reader, source);
    QList<DataPacketField> newFields;
    QList<QList<QVariant>> newRows;
    if (!packetReader.read(&newFields, &newRows)) {
        if (error)
            *error = packetReader.error;
        return false;
    }
    // Assigned only after a complete read, so any failure above leaves the packet's fields and
    // rows as they were.
    fields = newFields;
    rows = newRows;
    return true;
}

bool DataPacket::build(QByteArray *out, QString *error) const
{
    // Stores the message when error is non-null and yields false, so each check can be written as
    // "return failWith(...)".
    auto failWith = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QString xml;
    xml += QLatin1String("<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                         "<DATAPACKET Version=\"2.0\">\n<METADATA>\n<FIELDS>\n");
    QList<Kind> kinds;
    for (int i = 0; i < fields.size(); ++i) {
        const DataPacketField &f = fields.at(i);
        // These are the same rules readField enforces, so whatever build writes can be loaded
        // again.
        if (!isXmlName(f.name))
            return failWith(QStringLiteral("nome de campo inválido: \"%1\"").arg(f.name));
        // fieldIndex returns the first case-insensitive match. If that is not i, an earlier field
        // has the same name: for fields "Id" and "ID", fieldIndex("ID") at i = 1 gives 0.
        if (fieldIndex(f.name) != i)
            return failWith(QStringLiteral("campo %1 repetido").arg(f.name));
        if (f.type.isEmpty())
            return failWith(QStringLiteral("campo %1 sem tipo").arg(f.name));
        kinds.append(kindOf(f));
        xml += QLatin1String("<FIELD attrname=\"");
        // The result is not checked because the name passed isXmlName and holds only letters,
        // digits, '_', '-' and '.', none of which is escaped or refused.
        appendEscaped(&xml, f.name);
        xml += QLatin1String("\" fieldtype=\"");
        if (!appendEscaped(&xml, f.type))
            return failWith(QStringLiteral("tipo inválido no campo %1").arg(f.name));
        xml += QLatin1Char('"');
        if (f.required)
            xml += QLatin1String(" required=\"true\"");
        if (!f.subtype.isEmpty()) {
            xml += QLatin1String(" SUBTYPE=\"");
            if (!appendEscaped(&xml, f.subtype))
                return failWith(QStringLiteral("SUBTYPE inválido no campo %1").arg(f.name));
            xml += QLatin1Char('"');
        }
        // DECIMALS is written when the flag is set, even with value 0, or when decimals is
        // positive without the flag.
        if (hasDecimals(f))
            xml += QStringLiteral(" DECIMALS=\"%1\"").arg(f.decimals);
        // A WIDTH of 0 means absent and is not written.
        if (f.width > 0)
            xml += QStringLiteral(" WIDTH=\"%1\"").arg(f.width);
        xml += QLatin1String("/>\n");
    }
    xml += QLatin1String("</FIELDS>\n</METADATA>\n<ROWDATA>\n");
    for (int r = 0; r < rows.size(); ++r) {
        const QList<QVariant> &row = rows.at(r);
        // A row longer than fields cannot be written. A shorter row is allowed, and its missing
        // trailing columns are left out like nulls.
        if (row.size() > fields.size())
            return failWith(QStringLiteral("registro %1 tem %2 valores para %3 campos")
                                .arg(r + 1).arg(row.size()).arg(fields.size()));
        xml += QLatin1String("<ROW");
        for (int i = 0; i < row.size(); ++i) {
            const QVariant &v = row.at(i);
            // A null value gets no attribute, which load reads back as null.
            if (isNullValue(v))
                continue;
            QString text;
            if (!formatValue(kinds.at(i), fields.at(i), v, &text))
                return failWith(QStringLiteral("valor \"%1\" não serve para o campo %2 (%3) no registro %4")
                                    .arg(v.toString(), fields.at(i).name, fields.at(i).type)
                                    .arg(r + 1));
            // The attribute is written with the field's declared name, which passed isXmlName
            // above and so needs no escaping.
            xml += QLatin1Char(' ') + fields.at(i).name + QLatin1String("=\"");
            // Host text may hold what XML cannot carry; it must never stop a log.
            appendEscaped(&xml, xmlCarriableText(text));
            xml += QLatin1Char('"');
        }
        xml += QLatin1String("/>\n");
    }
    xml += QLatin1String("</ROWDATA>\n</DATAPACKET>\n");
    *out = xml.toUtf8();
    return true;
}

QByteArray DataPacket::toXml() const
{
    QByteArray out;
    // The reason is dropped here. An empty result is the only sign of failure.
    if (!build(&out, nullptr))
        return {};
    return out;
}

bool DataPacket::save(const QString &path, QString *error) const
{
    const QString target = QDir::toNativeSeparators(path);
    QByteArray bytes;
    QString problem;
    // Prefixes build's message with the target path, the same form load's messages take.
    if (!build(&bytes, &problem)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(target, problem);
        return false;
    }
    return CheckedFile::writeFile(path, bytes, error);
}
