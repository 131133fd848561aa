/*
 * Carries out the file-system steps that put downloaded or copied files into local folders. A
 * PartFile reserves a hidden temporary name, its contents then reach the final name through
 * installWithoutReplacing() or replaceItem(), and its destructor clears what is left. The names in
 * use sit in one mutex-guarded set shared by the process, which the sweep for abandoned part files
 * consults before it deletes. The calls work on encoded byte paths, and errno is saved wherever a
 * later call could overwrite it before the error is raised.
 */
#include "transport/LocalFiles.h"

#include "model/Errors.h"
#include "model/FileAccess.h"
#include "model/Profile.h"
#include "transport/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlobalStatic>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <QUuid>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::localfiles {

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

struct DirectoryCloser {
    void operator()(DIR *directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

const QString kPartPrefix = QStringLiteral(".corvane-");
const QString kPartSuffix = QStringLiteral(".part");

// How deep removeAbandonedPartFiles() looks below its root.
constexpr int kDeepestPartFolder = 128;

// The names of the part files of this process that are in use.
class LivePartFiles {
public:
    void add(const QString &name)
    {
        std::lock_guard lock(m_mutex);
        m_names.insert(name);
    }
    void remove(const QString &name)
    {
        std::lock_guard lock(m_mutex);
        m_names.remove(name);
    }
    // Runs action while no part file of that name can come into use.
    template <typename Action>
    void unlessLive(const QString &name, Action action)
    {
        // The lock stays held while action runs, so a PartFile constructor adding this very name
        // waits until the deletion is over.
        std::lock_guard lock(m_mutex);
        if (!m_names.contains(name))
            action();
    }

private:
    std::mutex m_mutex;
    QSet<QString> m_names;
};

Q_GLOBAL_STATIC(LivePartFiles, livePartFiles)

// ".corvane-", a UUID as PartFile writes it, ".part".
bool isPartFileName(const QString &name)
{
    if (!name.startsWith(kPartPrefix) || !name.endsWith(kPartSuffix))
        return false;
    // The prefix takes 9 characters and the suffix 5, so a name of 50 characters leaves 36 for the
    // id.
    const QString id = name.mid(kPartPrefix.size(), name.size() - kPartPrefix.size() - kPartSuffix.size());
    const QUuid uuid = QUuid::fromString(id);
    // QUuid also parses other spellings, such as one in upper case. Writing the value out again
    // and comparing lets only the exact form PartFile produces pass, so a user's similarly named
    // file is left alone.
    return !uuid.isNull() && uuidText(uuid) == id;
}

// The folder name in parent, opened for listing; none when it is a link or
// no folder.
Directory openFolder(int parent, const char *name)
{
    // Opening relative to the parent's descriptor keeps the walk in the folder already opened,
    // even if a folder above it is renamed meanwhile. O_NOFOLLOW makes a link fail here instead of
    // leading out of the tree.
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // On success the stream owns fd and closedir() closes it; on failure fd is still ours and has
    // to be closed by hand.
    DIR *directory = ::fdopendir(fd);
    if (!directory)
        ::close(fd);
    return Directory(directory);
}

void removeAbandonedPartFilesIn(DIR *folder, int depth)
{
    const int fd = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const QString decoded = QFile::decodeName(name);
        if (isPartFileName(decoded)) {
            struct stat status {};
            // The type is read without following links, so a link or folder that bears a part
            // file's name stays. Deletion uses the raw bytes from readdir(), not the decoded text,
            // and its failure is ignored.
            if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
                livePartFiles()->unlessLive(decoded, [&] { ::unlinkat(fd, name, 0); });
            continue;
        }
        // Some file systems report no entry type, so DT_UNKNOWN is tried as well and openFolder()
        // turns away what is no folder. The root has depth 0, so folders at depth 128 are still
        // searched but nothing below them is. Each level keeps one descriptor open.
        if (depth < kDeepestPartFolder && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)) {
            if (const Directory below = openFolder(fd, name))
                removeAbandonedPartFilesIn(below.get(), depth + 1);
        }
    }
}

// The first name in folder that is canonically equivalent to name, or a
// null text when there is none (or the folder cannot be read).
QString equivalentName(const QString &folder, const QString &name)
{
    const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(encoded(folder).constData()));
    if (!directory)
        return {};
    const QString wanted = name.normalized(QString::NormalizationForm_C);
    while (const dirent *item = ::readdir(directory.get())) {
        // A new decoder for each name keeps an error in one name from spilling over to the next.
        // Names that are not UTF-8 are skipped.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString candidate = decoder(QByteArrayView(item->d_name));
        if (decoder.hasError())
            continue;
        if (candidate.normalized(QString::NormalizationForm_C) == wanted)
            return candidate;
    }
    return {};
}

bool linksUnsupported(int error)
{
    // What link(2) answers on file systems without hard links (vfat, some
    // FUSE mounts) or when a file already has the most links it can have.
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EMLINK;
}

} // namespace

PartFile::PartFile(const QString &folder)
    : m_name(kPartPrefix + uuidText(QUuid::createUuid()) + kPartSuffix), m_path(folder + QLatin1Char('/') + m_name)
{
    // The name is registered before anyone can create the file, so a sweep running at the same
    // time cannot mistake a fresh download for an abandoned one.
    livePartFiles()->add(m_name);
}

// The file is deleted while its name is still registered. If it has been renamed away or was never
// made, unlink() just fails and nothing is reported.
PartFile::~PartFile()
{
    ::unlink(encoded(m_path).constData());
    // A download still under way when the static objects go finds none.
    if (LivePartFiles *live = livePartFiles())
        live->remove(m_name);
}

void removeAbandonedPartFiles(const QString &root)
{
    // A local folder that is or lies below a symbolic link is not entered.
    const QString folder = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    char resolved[PATH_MAX];
    // A root that does not exist makes realpath() fail, which ends the sweep quietly.
    if (!::realpath(encoded(folder).constData(), resolved) || QFile::decodeName(resolved) != folder)
        return;
    if (const Directory top = openFolder(AT_FDCWD, encoded(folder).constData()))
        removeAbandonedPartFilesIn(top.get(), 0);
}

void createFolders(const QString &path)
{
    // An absolute path starts with an empty part: "/a/b" gives "", "a" and "b", so the prefixes
    // tried are "/a" and "/a/b". Empty parts, also those from doubled slashes, are skipped.
    const QStringList parts = path.split(QLatin1Char('/'));
    QString prefix;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            prefix += QLatin1Char('/');
        prefix += parts[i];
        if (parts[i].isEmpty())
            continue;
        if (::mkdir(encoded(prefix).constData(), 0777) == 0)
            continue;
        const int error = errno;
        struct stat status {};
        // stat() follows links, so a link to a folder counts as one. A folder that another process
        // made a moment earlier is accepted too.
        if (error == EEXIST && ::stat(encoded(prefix).constData(), &status) == 0 && S_ISDIR(status.st_mode))
            continue;
        // EEXIST would be misleading here, since the trouble is that the existing item is not a
        // usable folder; a dangling link ends up here as well.
        throw SystemError::fromErrno(error == EEXIST ? ENOTDIR : error,
                                     QStringLiteral("Cannot create the folder ") + quotedPath(prefix));
    }
}

bool itemExists(const QString &path)
{
    struct stat status {};
    return ::lstat(encoded(path).constData(), &status) == 0;
}

mode_t itemMode(const QString &path)
{
    struct stat status {};
    if (::lstat(encoded(path).constData(), &status) != 0)
        throw SystemError::fromErrno(errno, QStringLiteral("Cannot read the attributes of ") + quotedPath(path));
    return status.st_mode;
}

Install installWithoutReplacing(const QString &source, const QString &target)
{
    const QByteArray from = encoded(source);
    const QByteArray to = encoded(target);
    // link() fails if the target exists, so the check and the creation are one step and no other
    // program can slip a file in between.
    if (::link(from.constData(), to.constData()) == 0)
        return Install::installed;
    const int linkError = errno;
    // Asked before the error is judged: a file system without hard links may answer EPERM even
    // though the target is taken, and that still has to count as itemExists.
    if (itemExists(target))
        return Install::itemExists;
    if (!linksUnsupported(linkError))
        throw SystemError::fromErrno(linkError, QStringLiteral("Cannot put %1 into place").arg(quotedPath(target)));

    // Unlike the link above, a successful rename takes the source name away.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Install::installed;
    const int renameError = errno;
    if (renameError == EEXIST || itemExists(target))
        return Install::itemExists;
    throw SystemError::fromErrno(renameError, QStringLiteral("Cannot put %1 into place").arg(quotedPath(target)));
}

void copyFile(const QString &source, const QString &target)
{
    const auto failure = [&](int error) {
        return SystemError::fromErrno(error, QStringLiteral("Cannot copy %1 to %2").arg(quotedPath(source), quotedPath(target)));
    };

    const UniqueFd input(::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!input.isValid())
        throw failure(errno);
    struct stat status {};
    if (::fstat(input.get(), &status) != 0)
        throw failure(errno);
    // The type comes from the open descriptor, so it describes the very file that is read below,
    // whatever happens to the path.
    if (!S_ISREG(status.st_mode))
        throw failure(EINVAL);

    const QByteArray targetName = encoded(target);
    // O_EXCL refuses an existing target, and a failure here deletes nothing because the target is
    // not ours. Mode 0600 keeps the contents private until the source's permissions are set at the
    // end.
    UniqueFd output(::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!output.isValid())
        throw failure(errno);

    const auto copyContents = [&]() -> int {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(input.get(), buffer, sizeof buffer);
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            // write() may take less than offered: of 65536 bytes it might accept 40000, and the
            // next round then offers the remaining 25536.
            for (ssize_t written = 0; written < got;) {
                const ssize_t put = ::write(output.get(), buffer + written, size_t(got - written));
                if (put < 0) {
                    if (errno == EINTR)
                        continue;
                    return errno;
                }
                written += put;
            }
        }
        // Set after the last write, because writing would move the modification time again.
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        if (::fchmod(output.get(), status.st_mode & 07777) != 0 || ::futimens(output.get(), times) != 0)
            return errno;
        return 0;
    };

    // The error is returned as a value, since closing and unlinking could change errno before it
    // is reported.
    if (const int error = copyContents()) {
        output.reset();
        ::unlink(targetName.constData());
        throw failure(error);
    }
}

void replaceItem(const QString &replacement, const QString &target)
{
    const QByteArray from = encoded(replacement);
    const QByteArray to = encoded(target);
    struct stat status {};
    // The chain stops at the first failing call, so errno belongs to that call and target is
    // untouched unless the rename succeeds. If only the rename fails, replacement keeps the
    // permissions it was given. Both paths must be on one file system, as rename() does not cross
    // them.
    if (::lstat(to.constData(), &status) != 0 || ::chmod(from.constData(), status.st_mode & 07777) != 0
        || ::rename(from.constData(), to.constData()) != 0)
        throw SystemError::fromErrno(errno, QStringLiteral("Cannot replace ") + quotedPath(target));
}

QString equivalentLocalPath(const QString &root, const QString &relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    QStringList spelled;
    QString folder = root;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString name = parts[i];
        // The exact spelling wins; the folder is read only when nothing stands under it.
        if (!itemExists(folder + QLatin1Char('/') + name)) {
            const QString equivalent = equivalentName(folder, name);
            if (equivalent.isNull()) {
                spelled += parts.mid(i);
                break;
            }
            name = equivalent;
        }
        spelled += name;
        folder += QLatin1Char('/') + name;
        struct stat status {};
        // Only a real folder is entered, and the last component needs no such test. For "a/b/c"
        // with "b" a link, "a" and "b" take their local spelling and "c" stays as given.
        if (i + 1 < parts.size() && (::lstat(encoded(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))) {
            // Nothing below a file or a link is looked up.
            spelled += parts.mid(i + 1);
            break;
        }
    }
    return spelled.join(QLatin1Char('/'));
}

} // namespace corvane::localfiles
