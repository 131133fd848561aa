// Safe local paths, and the upload through a hidden name renamed into place.

#include "transport/FTPTransport.h"

#include "model/Errors.h"
#include "model/FileAccess.h"
#include "transport/PrivateFolder.h"
#include "transport/UniqueFd.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace corvane {
namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The path with every symbolic link resolved. Components that do not exist
// (yet) are kept as written after the resolved part that does.
QString resolvedPath(const QString &path)
{
    QString existing = path;
    QString missing;
    for (;;) {
        char resolved[PATH_MAX];
        if (::realpath(encoded(existing).constData(), resolved))
            return QDir::cleanPath(QFile::decodeName(resolved) + missing);
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return path;
        missing.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
}

// A failure to make the private copy of an upload, told by the user's file
// and the temporary folder (the private folder in it is gone by the time
// anyone reads this).
SystemError copyFailure(int error, const QString &source, const QString &temporaryFolder)
{
    return SystemError::fromErrno(error, QStringLiteral("Cannot copy %1 into the temporary folder %2")
                                             .arg(quotedPath(source), quotedPath(temporaryFolder)));
}

// Raises the failure of running out of space when the temporary folder has
// less room than size bytes, before anything is written there.
void requireRoom(const QString &temporaryFolder, int64_t size, const QString &source)
{
    struct statvfs room {};
    if (::statvfs(encoded(temporaryFolder).constData(), &room) != 0)
        return;
    if (size > 0 && uint64_t(room.f_bavail) * room.f_frsize < uint64_t(size))
        throw copyFailure(ENOSPC, source, temporaryFolder);
}

// Copies source to an already created, empty destination in the temporary
// folder.
void copyContent(const QString &source, int destination, const QString &temporaryFolder)
{
    const UniqueFd input(::open(encoded(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!input.isValid())
        throw SystemError::fromErrno(errno, source);
    char buffer[256 * 1024];
    for (;;) {
        const ssize_t n = ::read(input.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw SystemError::fromErrno(errno, source);
        }
        if (n == 0)
            return;
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(destination, buffer + done, size_t(n - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                throw copyFailure(errno, source, temporaryFolder);
            }
            done += written;
        }
    }
}

} // namespace

QString FTPTransport::safeLocalURL(const QString &path) const
{
    const SyncError unsafe = SyncError::message(QStringLiteral("Unsafe local path."));
    if (path.isEmpty())
        throw unsafe;
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    for (const QString &piece : pieces) {
        if (!validName(piece))
            throw unsafe;
    }

    const QString root = QDir::cleanPath(QFileInfo(m_profile.localFolder).absoluteFilePath());
    if (resolvedPath(root) != root)
        throw SyncError::message(QStringLiteral("The local folder has been replaced by a symbolic link."));

    QString location = root;
    for (const QString &piece : pieces) {
        location += QLatin1Char('/') + piece;
        struct stat info {};
        if (::lstat(encoded(location).constData(), &info) == 0 && S_ISLNK(info.st_mode))
            throw SyncError::message(QStringLiteral("Refusing to follow a local symbolic link: ") + path);
    }
    return location;
}

void FTPTransport::upload(const QString &path, const Fingerprint &fingerprint) const
{
    const QString local = safeLocalURL(path);
    if (Fingerprint::read(local) != fingerprint)
        throw SyncError::message(QStringLiteral("File changed before uploading; it will be retried."));

    // A file larger than the free space of the temporary folder fails here,
    // rather than after filling that folder for every other program too.
    const QString temporaryFolder = resolvedTemporaryFolder();
    requireRoom(temporaryFolder, fingerprint.size, local);
    const PrivateFolder folder = PrivateFolder::create();
    const QString copyPath = folder.filePath(QStringLiteral("upload"));
    {
        const UniqueFd copy = folder.createFile(QStringLiteral("upload"));
        copyContent(local, copy.get(), temporaryFolder);
    }
    // The copy is known to hold the version the caller saw only when the
    // file is still that version after the copy.
    if (Fingerprint::read(local) != fingerprint)
        throw SyncError::message(QStringLiteral("File changed while preparing the upload; it will be retried."));

    QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString finalName = pieces.takeLast();
    const QString temporaryName = QStringLiteral(".corvane-") + uuidText(QUuid::createUuid()) + QStringLiteral(".part");
    pieces += temporaryName;

    // curl creates missing folders, stores the copy under the hidden name
    // and, after the transfer, renames it in the folder it is working in.
    run(pieces.join(QLatin1Char('/')), false,
        {
            {QStringLiteral("ftp-create-dirs"), std::nullopt},
            {QStringLiteral("upload-file"), copyPath},
            {QStringLiteral("quote"), QStringLiteral("-RNFR ") + temporaryName},
            {QStringLiteral("quote"), QStringLiteral("-RNTO ") + finalName},
        });
}

} // namespace corvane
