#include "app/process/InstanceLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvane {

InstanceLock::Claim InstanceLock::take()
{
    m_error.clear();
    if (held())
        return Claim::acquired;
    const QByteArray path = QFile::encodeName(m_path);
    UniqueFd fd(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd.isValid()) {
        m_error = QStringLiteral("Cannot create %1: %2.").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return Claim::failed;
    }
    int locked;
    do
        locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK)
            return Claim::heldByAnother;
        m_error = QStringLiteral("Cannot lock %1: %2.").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return Claim::failed;
    }
    // What the file held before is of no account. Naming this process is
    // for people only: a full disk that refuses the bytes changes nothing.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd.get(), 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd.get(), pid.constData(), size_t(pid.size()), 0);
    }
    m_fd = std::move(fd);
    return Claim::acquired;
}

} // namespace corvane
