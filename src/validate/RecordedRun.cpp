/*
 * Reads a JSON manifest that describes recorded files and computes a file's size and SHA-256
 * digest, so a file on disk can be set against its manifest entry. readManifest fills a list of
 * RecordedFile entries, recordedFile finds one by name, and fileDigest produces the size and the
 * lowercase hex digest in the same form the manifest entries must have. Each function reports
 * failure through its return value and an optional error text.
 */
#include "validate/FileScan.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace validate {
namespace detail {

// Fills files from the manifest's "files" array and returns false, with a message in error when
// error is given, on any failure. files is cleared only after the file opens and parses, so those
// failures leave its old contents; a bad entry stops the read with the entries before it already
// appended.
bool readManifest(const QString &path, QList<RecordedFile> *files, QString *error)
{
    // Lets each check set the message and return false in one statement; error may be null.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (!doc.isObject())
        return fail(QStringLiteral("não é JSON (%1)").arg(parse.errorString()));
    const QJsonValue list = doc.object().value(QStringLiteral("files"));
    if (!list.isArray())
        return fail(QStringLiteral("sem a lista \"files\""));
    // Accepts only 64 lowercase hex characters, the length of a SHA-256 digest in hex; an
    // uppercase digest rejects the entry.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    files->clear();
    for (const QJsonValue &v : list.toArray()) {
        const QJsonObject o = v.toObject();
        RecordedFile f;
        f.name = o.value(QStringLiteral("name")).toString();
        // A missing or non-numeric size becomes -1 so the check below rejects the entry; a
        // fractional size is truncated.
        f.size = o.value(QStringLiteral("size")).isDouble() ? qint64(o.value(QStringLiteral("size")).toDouble()) : -1;
        f.sha256 = o.value(QStringLiteral("sha256")).toString().toLatin1();
        if (f.name.isEmpty() || f.size < 0 || !hex.match(QString::fromLatin1(f.sha256)).hasMatch())
            return fail(QStringLiteral("registro de arquivo incompleto na lista \"files\""));
        // The per-element counts are optional: a missing "elements" gives an empty map, and a
        // non-numeric count becomes 0.
        const QJsonObject counts = o.value(QStringLiteral("elements")).toObject();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            f.elements.insert(it.key(), qint64(it.value().toDouble()));
        files->append(f);
    }
    return true;
}

const RecordedFile *recordedFile(const QList<RecordedFile> &files, const QString &name)
{
    // Linear search in which the first entry with the name wins; the pointer stays valid only
    // while files is unchanged.
    for (const RecordedFile &f : files)
        if (f.name == name)
            return &f;
    return nullptr;
}

bool fileDigest(const QString &path, qint64 *size, QByteArray *sha256, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error partway through fails the call instead of yielding the digest of a partial
    // file.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    *size = file.size();
    *sha256 = hash.result().toHex();
    return true;
}

} // namespace detail
} // namespace validate
