/*
 * Turns the result of one lstat call into a Fingerprint, or into a SystemError when the item
 * cannot be queried.
 */
#include "model/Fingerprint.h"

#include "model/Errors.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace corvane {

Fingerprint Fingerprint::fromStat(const struct stat &info)
{
    return Fingerprint{int64_t(info.st_size), double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) * 1e-9,
                       uint64_t(info.st_ino)};
}

Fingerprint Fingerprint::read(const QString &path)
{
    struct stat info {};
    // A C string ends at its first NUL, so lstat would query "a" for "a\0b"; such a path is
    // refused before the call, which leaves errno unset and ENOENT in its place.
    if (path.contains(QChar(0)) || ::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        const int error = path.contains(QChar(0)) ? ENOENT : errno;
        throw SystemError::fromErrno(error, QStringLiteral("Cannot read the attributes of \"%1\"").arg(path));
    }
    return fromStat(info);
}

} // namespace corvane
