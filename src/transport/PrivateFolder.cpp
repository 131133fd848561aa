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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

const QString kPrefix = QStringLiteral("corvane-");
const char kLockName[] = "lock";

void removeTree(const std::filesystem::path &path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// "corvane-" and a UUID as create() writes it.
bool isPrivateFolderName(const QString &name)
{
    if (!name.startsWith(kPrefix))
        return false;
    const QString id = name.mid(kPrefix.size());
    const QUuid uuid = QUuid::fromString(id);
    return !uuid.isNull() && uuidText(uuid) == id;
}

// Whether the folder name in the temporary folder is this user's private
// folder with a lock file that nobody holds. The lock is taken and kept
// by lock until the caller is done with the folder.
bool isAbandoned(int temporary, const char *name, UniqueFd &lock)
{
    const UniqueFd folder(::openat(temporary, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder.isValid() || ::fstat(folder.get(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    lock = UniqueFd(::openat(folder.get(), kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return lock.isValid() && ::fstat(lock.get(), &info) == 0 && S_ISREG(info.st_mode)
        && ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0;
}

} // namespace

PrivateFolder PrivateFolder::create()
{
    // The temporary folder may itself be a symbolic link; work in its target.
    const QString path = resolvedTemporaryFolder() + QLatin1Char('/') + kPrefix + uuidText(QUuid::createUuid());
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        throw SystemError::fromErrno(errno, path);
    PrivateFolder folder(path);
    folder.lock();
    return folder;
}

void PrivateFolder::lock()
{
    // The lock file gets its name only once it is locked, so that no other
    // process ever finds it unlocked while this one lives.
    static const QString unlockedName = QStringLiteral("lock.new");
    UniqueFd lock = createFile(unlockedName);
    if (::flock(lock.get(), LOCK_EX) != 0)
        throw SystemError::fromErrno(errno, filePath(unlockedName));
    const QString lockPath = filePath(QString::fromLatin1(kLockName));
    if (::rename(QFile::encodeName(filePath(unlockedName)).constData(), QFile::encodeName(lockPath).constData()) != 0)
        throw SystemError::fromErrno(errno, lockPath);
    m_lock = std::move(lock);
}

void PrivateFolder::removeAbandoned()
{
    QString temporary;
    try {
        temporary = resolvedTemporaryFolder();
    } catch (const SystemError &) {
        return;
    }
    const std::filesystem::path folder(QFile::encodeName(temporary).toStdString());
    const UniqueFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.isValid())
        return;
    std::error_code failed;
    using Entries = std::filesystem::directory_iterator;
    for (Entries entry(folder, failed); !failed && entry != Entries(); entry.increment(failed)) {
        const std::string name = entry->path().filename().string();
        UniqueFd lock;
        if (isPrivateFolderName(QFile::decodeName(name.c_str())) && isAbandoned(opened.get(), name.c_str(), lock))
            removeTree(entry->path());
    }
}

PrivateFolder::PrivateFolder(PrivateFolder &&other) noexcept
    : m_path(std::exchange(other.m_path, QString())), m_lock(std::move(other.m_lock))
{
}

PrivateFolder::~PrivateFolder()
{
    // The lock is let go only after the folder has gone.
    if (!m_path.isEmpty())
        removeTree(QFile::encodeName(m_path).toStdString());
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
