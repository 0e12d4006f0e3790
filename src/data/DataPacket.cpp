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

namespace {

// Bytes 0x80..0x9F of Windows-1252; the five unassigned ones map to the C1 control of the same value,
// as Windows itself does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeCp1252(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        s.append(b >= 0x80 && b < 0xA0 ? QChar(Cp1252High[b - 0x80]) : QChar(b));
    }
    return s;
}

// Offset of the first byte that is not part of well-formed UTF-8, or -1.
qsizetype firstInvalidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0; // overlong
            else if (b == 0xED)
                hi = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return i;
        }
        if (i + len > n)
            return i;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return i;
        for (int k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return i;
        i += len;
    }
    return -1;
}

QString place(qsizetype line, qsizetype column)
{
    return QStringLiteral("linha %1, coluna %2").arg(line).arg(column);
}

QString placeOfOffset(const QByteArray &bytes, qsizetype offset)
{
    qsizetype line = 1, lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        if (bytes.at(i) == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return place(line, offset - lineStart + 1);
}

// The encoding named in the XML declaration, empty when there is none.
QString declaredEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0 || end > 1024)
        return {};
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? m.captured(1) : QString();
}

// What the XML reader is fed: decoded text, or raw bytes it decodes itself (UTF-16/32).
struct Decoded {
    QString text;
    QByteArray raw;
    bool useRaw = false;
};

bool decodeInput(const QByteArray &input, Decoded *out, QString *problem)
{
    if (input.startsWith("\xEF\xBB\xBF")) {
        const QByteArray body = input.mid(3);
        const qsizetype bad = firstInvalidUtf8(body);
        if (bad >= 0) {
            *problem = placeOfOffset(body, bad) + QStringLiteral(": bytes inválidos em UTF-8");
            return false;
        }
        out->text = QString::fromUtf8(body);
        return true;
    }
    // UTF-16/UTF-32 (with or without BOM) show NUL bytes at the start: the reader handles them.
    if (input.startsWith("\xFF\xFE") || input.startsWith("\xFE\xFF")
        || (input.size() >= 2 && (input.at(0) == '\0' || input.at(1) == '\0'))) {
        out->raw = input;
        out->useRaw = true;
        return true;
    }
    const QString declared = declaredEncoding(input).toLower();
    if (declared.isEmpty()) {
        // Real packets are written in the Windows code page without saying so.
        out->text = firstInvalidUtf8(input) < 0 ? QString::fromUtf8(input) : decodeCp1252(input);
        return true;
    }
    if (declared == QLatin1String("utf-8") || declared == QLatin1String("utf8")) {
        const qsizetype bad = firstInvalidUtf8(input);
        if (bad >= 0) {
            *problem = placeOfOffset(input, bad) + QStringLiteral(": bytes inválidos em UTF-8");
            return false;
        }
        out->text = QString::fromUtf8(input);
        return true;
    }
    // ISO-8859-1 writers on Windows put Windows-1252 bytes (€, curly quotes) in 0x80..0x9F.
    static const QStringList singleByte = {
        QStringLiteral("windows-1252"), QStringLiteral("cp1252"), QStringLiteral("iso-8859-1"),
        QStringLiteral("iso8859-1"), QStringLiteral("latin1"), QStringLiteral("latin-1"),
        QStringLiteral("us-ascii"), QStringLiteral("ascii"),
    };
    if (singleByte.contains(declared)) {
        out->text = decodeCp1252(input);
        return true;
    }
    if (declared.startsWith(QLatin1String("utf-16")) || declared.startsWith(QLatin1String("utf-32"))) {
        out->raw = input;
        out->useRaw = true;
        return true;
    }
    *problem = place(1, 1) + QStringLiteral(": codificação não suportada: %1").arg(declared);
    return false;
}

enum class Kind { Text, Int, Int64, Double, Decimal, Date, DateTime, Time, Bool, Binary };

bool hasDecimals(const DataPacketField &f)
{
    return f.hasDecimals || f.decimals > 0;
}

Kind kindOf(const DataPacketField &f)
{
    const QString t = f.type.toLower();
    if (t == QLatin1String("i1") || t == QLatin1String("i2") || t == QLatin1String("i4")
        || t == QLatin1String("ui1") || t == QLatin1String("ui2"))
        return Kind::Int;
    if (t == QLatin1String("i8") || t == QLatin1String("ui4"))
        return Kind::Int64;
    if (t == QLatin1String("r8") || t == QLatin1String("r4"))
        return Kind::Double;
    if (t == QLatin1String("bcd") || t == QLatin1String("fixedfmt")
        || (t == QLatin1String("fixed") && hasDecimals(f)))
        return Kind::Decimal;
    if (t == QLatin1String("date"))
        return Kind::Date;
    if (t == QLatin1String("datetime") || t == QLatin1String("sqldatetime"))
        return Kind::DateTime;
    if (t == QLatin1String("time"))
        return Kind::Time;
    if (t == QLatin1String("boolean"))
        return Kind::Bool;
    if (t == QLatin1String("bin.hex")) {
        const QString s = f.subtype.toLower();
        if (s == QLatin1String("text") || s == QLatin1String("widetext") || s == QLatin1String("fmtmemo"))
            return Kind::Text;
        return Kind::Binary;
    }
    return Kind::Text;
}

// "hh:mm:ss" followed by milliseconds: three digits right after the seconds, or 1-3 after '.'/','.
std::optional<QTime> parseTime(QStringView s)
{
    static const QRegularExpression re(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)(?:(\\d{3})|[.,](\\d{1,3}))?$"));
    const QRegularExpressionMatch m = re.match(s.toString());
    if (!m.hasMatch())
        return std::nullopt;
    int ms = 0;
    if (m.hasCaptured(4))
        ms = m.captured(4).toInt();
    else if (m.hasCaptured(5))
        ms = m.captured(5).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDate> parseDate(QStringView s)
{
    if (s.size() != 8)
        return std::nullopt;
    for (const QChar c : s)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    const QDate d(s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

bool parseValue(Kind kind, const QString &text, QVariant *out)
{
    if (kind == Kind::Text) {
        *out = text;
        return true;
    }
    if (text.isEmpty()) {
        *out = QVariant();
        return true;
    }
    bool ok = false;
    switch (kind) {
    case Kind::Text:
        break;
    case Kind::Int: {
        const int v = text.toInt(&ok);
        *out = v;
        return ok;
    }
    case Kind::Int64: {
        const qint64 v = text.toLongLong(&ok);
        *out = v;
        return ok;
    }
    case Kind::Double:
    case Kind::Decimal: {
        const double v = text.toDouble(&ok);
        *out = v;
        return ok && std::isfinite(v);
    }
    case Kind::Date: {
        const auto d = parseDate(text);
        *out = d ? QVariant(*d) : QVariant();
        return d.has_value();
    }
    case Kind::DateTime: {
        const qsizetype t = text.indexOf(QLatin1Char('T'));
        if (t != 8)
            return false;
        const auto d = parseDate(QStringView(text).left(8));
        const auto tm = parseTime(QStringView(text).mid(9));
        if (!d || !tm)
            return false;
        *out = QDateTime(*d, *tm, Qt::UTC);
        return true;
    }
    case Kind::Time: {
        const auto tm = parseTime(text);
        *out = tm ? QVariant(*tm) : QVariant();
        return tm.has_value();
    }
    case Kind::Bool:
        if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")) {
            *out = true;
            return true;
        }
        if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")) {
            *out = false;
            return true;
        }
        return false;
    case Kind::Binary: {
        // Qt accepts a last group of one character, which holds less than a
        // byte: "E" would be a value of no bytes that reads back as null.
        QStringView digits(text);
        while (digits.endsWith(QLatin1Char('=')))
            digits.chop(1);
        if (digits.size() % 4 == 1)
            return false;
        const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        *out = r.decoded;
        return bool(r);
    }
    }
    return false;
}

bool isStringType(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

// Text of a value for its column; false when the value does not fit the type.
bool formatValue(Kind kind, const DataPacketField &f, const QVariant &v, QString *out)
{
    switch (kind) {
    case Kind::Text:
        if (!v.canConvert<QString>())
            return false;
        *out = v.toString();
        return true;
    case Kind::Int:
    case Kind::Int64: {
        bool ok = false;
        qint64 n = 0;
        if (isStringType(v)) {
            n = v.toString().trimmed().toLongLong(&ok);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            ok = std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18;
            n = static_cast<qint64>(d);
        } else {
            n = v.toLongLong(&ok);
        }
        if (!ok || (kind == Kind::Int && (n < INT_MIN || n > INT_MAX)))
            return false;
        *out = QString::number(n);
        return true;
    }
    case Kind::Double:
    case Kind::Decimal: {
        bool ok = false;
        const double d = isStringType(v) ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        if (kind == Kind::Decimal && hasDecimals(f)) {
            *out = QString::number(d, 'f', f.decimals);
            // A value that rounds to zero has no sign ("-0.0" would read back
            // as a zero that is written "0.0").
            static const QRegularExpression negativeZero(QStringLiteral("^-0(\\.0*)?$"));
            if (negativeZero.match(*out).hasMatch())
                out->remove(0, 1);
        } else
            *out = QString::number(d, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case Kind::Date: {
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            return false;
        *out = d.toString(QStringLiteral("yyyyMMdd"));
        return true;
    }
    case Kind::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999)
            return false;
        *out = dt.date().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T')
            + dt.time().toString(QStringLiteral("hh:mm:sszzz"));
        return true;
    }
    case Kind::Time: {
        const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
        if (!t.isValid())
            return false;
        *out = t.toString(QStringLiteral("hh:mm:sszzz"));
        return true;
    }
    case Kind::Bool:
        if (isStringType(v)) {
            QVariant parsed;
            if (!parseValue(Kind::Bool, v.toString().trimmed(), &parsed) || parsed.isNull())
                return false;
            *out = parsed.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            return true;
        }
        if (!v.canConvert<bool>())
            return false;
        *out = v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return true;
    case Kind::Binary:
        if (!v.canConvert<QByteArray>())
            return false;
        *out = QString::fromLatin1(v.toByteArray().toBase64());
        return true;
    }
    return false;
}

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Appends s escaped for a double-quoted attribute; line breaks and tabs as character references so
// that attribute-value normalisation does not turn them into spaces. False on a character XML 1.0
// cannot carry at all.
bool appendEscaped(QString *out, const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out->append(c);
            out->append(s.at(++i));
            continue;
        }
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

class PacketReader {
public:
    PacketReader(QXmlStreamReader &reader, const QString &source) : r(reader), m_source(source) {}

    bool read(QList<DataPacketField> *fields, QList<QList<QVariant>> *rows)
    {
        if (!r.readNextStartElement())
            return r.hasError() ? readerFailed() : fail(QStringLiteral("documento sem elemento raiz"));
        if (r.name() != QLatin1String("DATAPACKET"))
            return fail(QStringLiteral("elemento raiz <%1>, esperado <DATAPACKET>").arg(r.name().toString()));
        bool sawMetadata = false;
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("METADATA")) {
                if (sawMetadata)
                    return fail(QStringLiteral("METADATA repetido"));
                sawMetadata = true;
                if (!readMetadata(fields))
                    return false;
            } else if (r.name() == QLatin1String("ROWDATA")) {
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
                r.skipCurrentElement(); // PARAM children, nested field lists
            }
        }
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
        f.required = attribute(attrs, QLatin1String("required")).compare(QLatin1String("true"), Qt::CaseInsensitive)
            == 0;
        bool present = false;
        const QString width = attribute(attrs, QLatin1String("WIDTH"), &present);
        if (present) {
            bool ok = false;
            f.width = width.toInt(&ok);
            if (!ok || f.width < 0)
                return fail(QStringLiteral("WIDTH \"%1\" inválido no campo %2").arg(width, f.name));
        }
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
            QList<QVariant> row(fields.size());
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
            r.skipCurrentElement(); // nested data sets
        }
        return !r.hasError() || readerFailed();
    }

    QXmlStreamReader &r;
    QString m_source;
};

} // namespace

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
    if (r.size() < fields.size())
        r.resize(fields.size());
    r[i] = value;
    return true;
}

int DataPacket::appendRow()
{
    rows.append(QList<QVariant>(fields.size()));
    return int(rows.size()) - 1;
}

bool DataPacket::load(const QString &path, QString *error)
{
    const QString source = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: não foi possível abrir o arquivo: %2").arg(source, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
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
    fields = newFields;
    rows = newRows;
    return true;
}

bool DataPacket::build(QByteArray *out, QString *error) const
{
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
        if (!isXmlName(f.name))
            return failWith(QStringLiteral("nome de campo inválido: \"%1\"").arg(f.name));
        if (fieldIndex(f.name) != i)
            return failWith(QStringLiteral("campo %1 repetido").arg(f.name));
        if (f.type.isEmpty())
            return failWith(QStringLiteral("campo %1 sem tipo").arg(f.name));
        kinds.append(kindOf(f));
        xml += QLatin1String("<FIELD attrname=\"");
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
        if (hasDecimals(f))
            xml += QStringLiteral(" DECIMALS=\"%1\"").arg(f.decimals);
        if (f.width > 0)
            xml += QStringLiteral(" WIDTH=\"%1\"").arg(f.width);
        xml += QLatin1String("/>\n");
    }
    xml += QLatin1String("</FIELDS>\n</METADATA>\n<ROWDATA>\n");
    for (int r = 0; r < rows.size(); ++r) {
        const QList<QVariant> &row = rows.at(r);
        if (row.size() > fields.size())
            return failWith(QStringLiteral("registro %1 tem %2 valores para %3 campos")
                                .arg(r + 1).arg(row.size()).arg(fields.size()));
        xml += QLatin1String("<ROW");
        for (int i = 0; i < row.size(); ++i) {
            const QVariant &v = row.at(i);
            if (isNullValue(v))
                continue;
            QString text;
            if (!formatValue(kinds.at(i), fields.at(i), v, &text))
                return failWith(QStringLiteral("valor \"%1\" não serve para o campo %2 (%3) no registro %4")
                                    .arg(v.toString(), fields.at(i).name, fields.at(i).type)
                                    .arg(r + 1));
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
    if (!build(&out, nullptr))
        return {};
    return out;
}

bool DataPacket::save(const QString &path, QString *error) const
{
    const QString target = QDir::toNativeSeparators(path);
    QByteArray bytes;
    QString problem;
    if (!build(&bytes, &problem)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(target, problem);
        return false;
    }
    return CheckedFile::writeFile(path, bytes, error);
}
