#pragma once

#include <QString>
#include <memory>


// A Windows-style INI file: section and key names compared without regard to
// case, other keys kept on save, saved through a temporary file and a rename.
class IniFile {
public:
    explicit IniFile(const QString &path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &path() const { return m_path; }
    // False when the file does not exist or cannot be read; reads then give
    // the defaults.
    bool loaded() const { return m_loaded; }

    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;
    bool contains(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    // Writes the file atomically; false when it cannot be written, with a
    // message naming the file and the cause in *error.
    bool save(QString *error = nullptr);

    // One-shot read of a single key, the file read afresh.
    static QString read(const QString &path, const QString &section, const QString &key,
                        const QString &defaultValue = QString());

private:
    QString m_path;
    bool m_loaded = false;
    struct Impl;
    std::unique_ptr<Impl> m_ini;
};
