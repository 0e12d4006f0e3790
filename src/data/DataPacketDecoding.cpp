/*
 * Turns the raw bytes of a packet into what QXmlStreamReader is fed, and reports byte-level
 * problems as a line and column. decodeInput decides in a fixed order. A UTF-8 byte order mark
 * means strict UTF-8. A UTF-16 byte order mark, or a NUL in the first two bytes, passes the raw
 * bytes on. Otherwise the declared encoding rules: none means UTF-8 when the bytes are valid UTF-8
 * and Windows-1252 otherwise, utf-8 means strict UTF-8, the listed single-byte names mean
 * Windows-1252, utf-16/32 passes the raw bytes on, and anything else is an error.
 */
#include "data/DataPacketCodec.h"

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

namespace DataPacketCodec {

// Bytes 0x80..0x9F of Windows-1252; the five unassigned ones map to the C1 control of the same value,
// as Windows itself does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Each byte becomes one character: 0x80..0x9F through the table and every other byte as the code
// point of the same value. Because of this, any byte sequence decodes.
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
    // Checks each multi-byte sequence by length and byte ranges. The lead byte fixes the length,
    // and lo/hi narrow only the second byte: E0 80 80 fails because 0x80 is below 0xA0. Leads
    // 0x80..0xC1 and 0xF5..0xFF fail at once.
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
        // A sequence cut off by the end of input counts as invalid at its lead byte.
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
    // The declaration must close within the first 1024 bytes. Otherwise it is treated as absent.
    if (end < 0 || end > 1024)
        return {};
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // Reads the declaration as Latin-1 and captures only names made of the characters in the
    // pattern's class.
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? m.captured(1) : QString();
}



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
    // Lowercased so that every comparison below ignores case.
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

} // namespace DataPacketCodec
