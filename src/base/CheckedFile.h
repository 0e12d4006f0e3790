#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

// A file written through a temporary file beside its final name. Every write,
// the flush, the sync to disk and the rename are checked: the file appears
// under its final name only when all of them succeeded, so a full disk or a
// failing device never leaves a cut file behind nor replaces a good one. The
// first failure is kept as a message naming the file and the system's reason.
//
// Writers that ignore the result of their writes (a PDF engine, an XML
// stream) may write through it: a failed write is remembered here and the
// commit refuses.
class CheckedFile : public QIODevice {
public:
    explicit CheckedFile(const QString &path);
    // A file neither committed nor cancelled is dropped.
    ~CheckedFile() override;

    // Creates the temporary file; false with errorMessage() when it cannot.
    bool open();
    // Flushes, syncs and renames. False with errorMessage() after any failure
    // here or in an earlier write; the temporary file is then removed.
    bool commit();
    // Drops the temporary file; the final name stays as it was.
    void cancel();

    bool failed() const { return !m_error.isEmpty(); }
    QString errorMessage() const { return m_error; }
    QString path() const { return m_path; }

    // The whole file in one call.
    static bool writeFile(const QString &path, const QByteArray &bytes, QString *error);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    static constexpr qsizetype BufferSize = 64 * 1024;

    bool flushBuffer();
    void fail(const QString &cause);

    QString m_path;
    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_error;
};
