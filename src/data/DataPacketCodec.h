#pragma once

// The data packet's codec, shared by its parts: decoding the bytes of a file,
// and reading and writing the values of its fields. For DataPacket's sources.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "data/DataPacket.h"

namespace DataPacketCodec {

// What the XML reader is fed: decoded text, or raw bytes it decodes itself (UTF-16/32).
struct Decoded {
    QString text;
    QByteArray raw;
    bool useRaw = false;
};

// The text the reader is fed; false with the problem when the bytes cannot be decoded.
bool decodeInput(const QByteArray &input, Decoded *out, QString *problem);
// Where a message points: "linha L, coluna C".
QString place(qsizetype line, qsizetype column);

enum class Kind { Text, Int, Int64, Double, Decimal, Date, DateTime, Time, Bool, Binary };
bool hasDecimals(const DataPacketField &f);
Kind kindOf(const DataPacketField &f);
bool parseValue(Kind kind, const QString &text, QVariant *out);
bool formatValue(Kind kind, const DataPacketField &f, const QVariant &v, QString *out);
bool isNullValue(const QVariant &v);

} // namespace DataPacketCodec
