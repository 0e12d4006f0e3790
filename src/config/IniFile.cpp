#include "config/IniFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

// Only the UTF-8 interface is used; decoding is ours.
#define SI_NO_CONVERSION
// Debian ships the template bodies behind this switch.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "base/CheckedFile.h"

// CSimpleIniA compares section and key names without regard to case.
struct IniFile::Impl : CSimpleIniA {
    Impl() : CSimpleIniA(/*isUtf8*/ true, /*multiKey*/ false, /*multiLine*/ false) {}
};

namespace {

// Host INI files are written by Windows programs in the ANSI code page; a file
// that is valid UTF-8 is taken as such.
QString decodeIni(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path), m_ini(std::make_unique<Impl>())
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray utf8 = decodeIni(f.readAll()).toUtf8();
    m_loaded = m_ini->LoadData(utf8.constData(), size_t(utf8.size())) >= 0;
}

IniFile::~IniFile() = default;

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QByteArray s = section.toUtf8();
    const QByteArray k = key.toUtf8();
    const char *v = m_ini->GetValue(s.constData(), k.constData(), nullptr);
    if (!v)
        return defaultValue;
    return QString::fromUtf8(v);
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const QByteArray s = section.toUtf8();
    const QByteArray k = key.toUtf8();
    return m_ini->GetValue(s.constData(), k.constData(), nullptr) != nullptr;
}

bool IniFile::hasSection(const QString &section) const
{
    const QByteArray s = section.toUtf8();
    return m_ini->SectionExists(s.constData());
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QByteArray s = section.toUtf8();
    const QByteArray k = key.toUtf8();
    const QByteArray v = value.toUtf8();
    m_ini->SetValue(s.constData(), k.constData(), v.constData());
}

bool IniFile::save(QString *error)
{
    std::string out;
    if (m_ini->Save(out) < 0) {
        if (error)
            *error = QStringLiteral("Não foi possível preparar o arquivo ") + m_path;
        return false;
    }
    // Keep the Windows code page the host's other modules read, unless a
    // value has characters it lacks (a folder named in another script):
    // those would be saved as "?", so the file is then written in UTF-8,
    // which reading recognises.
    QStringEncoder cp1252("windows-1252");
    QByteArray bytes;
    const QString text = QString::fromUtf8(out.data(), qsizetype(out.size()));
    if (cp1252.isValid())
        bytes = cp1252(text);
    // So is a text whose code-page bytes happen to be valid UTF-8 ("Ã©"
    // would read back as "é").
    if (!cp1252.isValid() || cp1252.hasError() || decodeIni(bytes) != text)
        bytes = text.toUtf8();
    bytes.replace("\r\n", "\n").replace("\n", "\r\n");
    return CheckedFile::writeFile(m_path, bytes, error);
}

QString IniFile::read(const QString &path, const QString &section, const QString &key,
                      const QString &defaultValue)
{
    return IniFile(path).value(section, key, defaultValue);
}
