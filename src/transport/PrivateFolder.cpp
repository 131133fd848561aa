#include "transport/PrivateFolder.h"

#include "model/Errors.h"
#include "model/FileAccess.h"
#include "model/Profile.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace corvane {

PrivateFolder PrivateFolder::create()
{
    // The temporary folder may itself be a symbolic link; work in its target.
    const QString path = resolvedTemporaryFolder() + QStringLiteral("/corvane-") + uuidText(QUuid::createUuid());
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        throw SystemError::fromErrno(errno, path);
    return PrivateFolder(path);
}

PrivateFolder::PrivateFolder(PrivateFolder &&other) noexcept : m_path(std::exchange(other.m_path, QString())) {}

PrivateFolder::~PrivateFolder()
{
    if (m_path.isEmpty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(m_path).toStdString()), ignored);
}

UniqueFd PrivateFolder::createFile(const QString &name) const
{
    const QString path = filePath(name);
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.isValid())
        throw SystemError::fromErrno(errno, path);
    return fd;
}

QByteArray readAll(int fd, const QString &what)
{
    QByteArray data;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw SystemError::fromErrno(errno, what);
        }
        if (n == 0)
            return data;
        data.append(buffer, n);
        offset += n;
    }
}

} // namespace corvane
