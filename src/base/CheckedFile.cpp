#include "base/CheckedFile.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Data the kernel accepted may still fail on its way to the disk (delayed
// allocation, network shares): only a sync reports that.
bool syncToDisk(int fd, QString *cause)
{
    if (fd < 0)
        return true;
#ifdef Q_OS_WIN
    if (_commit(fd) == 0)
        return true;
#else
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    if (r == 0)
        return true;
    // Devices and pipes cannot be synced; there is nothing more to wait for.
    if (errno == EINVAL || errno == EROFS)
        return true;
#endif
    *cause = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

CheckedFile::CheckedFile(const QString &path) : m_path(path), m_file(path)
{
}

CheckedFile::~CheckedFile()
{
    cancel();
}

void CheckedFile::fail(const QString &cause)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                      .arg(QDir::toNativeSeparators(m_path), cause);
}

bool CheckedFile::open()
{
    m_error.clear();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = QStringLiteral("Não foi possível criar o arquivo %1: %2")
                      .arg(QDir::toNativeSeparators(m_path), m_file.errorString());
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 CheckedFile::writeData(const char *data, qint64 len)
{
    if (failed() || !m_file.isOpen())
        return -1;
    m_buffer.append(data, len);
    if (m_buffer.size() >= BufferSize && !flushBuffer())
        return -1;
    return len;
}

bool CheckedFile::flushBuffer()
{
    // The file itself is unbuffered, so that the system's own reason for a
    // failed write reaches us. A short write is retried: the next attempt
    // fails with the cause (a full disk takes what still fits first).
    qint64 done = 0;
    while (!failed() && done < m_buffer.size()) {
        const qint64 written = m_file.write(m_buffer.constData() + done, m_buffer.size() - done);
        if (written <= 0)
            fail(m_file.error() != QFileDevice::NoError ? m_file.errorString() : QStringLiteral("gravação incompleta"));
        else
            done += written;
    }
    // Emptied, not freed: the next writes fill the same memory.
    m_buffer.resize(0);
    return !failed();
}

bool CheckedFile::commit()
{
    if (!m_file.isOpen()) {
        fail(QStringLiteral("o arquivo não está aberto"));
        return false;
    }
    QString cause;
    flushBuffer();
    if (!failed() && !syncToDisk(m_file.handle(), &cause))
        fail(cause);
    if (failed()) {
        cancel();
        return false;
    }
    const bool renamed = m_file.commit();
    QIODevice::close();
    if (!renamed) {
        fail(m_file.errorString());
        return false;
    }
    return true;
}

void CheckedFile::cancel()
{
    m_buffer.clear();
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit(); // with writing cancelled this only removes the temporary file
    }
    if (isOpen())
        QIODevice::close();
}

bool CheckedFile::writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    CheckedFile file(path);
    const bool ok = file.open() && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && error)
        *error = file.errorMessage();
    return ok;
}
