#include "model/StateStore.h"

#include "model/Errors.h"
#include "model/FileAccess.h"

#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace corvane {
namespace {

QString defaultFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        throw SystemError(QStringLiteral("No data folder is known for the current user"));
    return data + QStringLiteral("/Corvane");
}

// Creates the folder and every missing parent with 0700; folders that exist
// already keep their permissions.
void createFolders(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    for (qsizetype end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path.at(end) != '/')
            continue;
        const QByteArray prefix = path.left(end);
        if (::mkdir(prefix.constData(), 0700) == 0) {
            // mkdir applies the umask; the folder is private whatever it is.
            if (::chmod(prefix.constData(), 0700) != 0)
                throw SystemError::fromErrno(errno, QStringLiteral("Cannot create the folder ") + quotedPath(folder));
        } else if (errno != EEXIST) {
            throw SystemError::fromErrno(errno, QStringLiteral("Cannot create the folder ") + quotedPath(folder));
        }
    }
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        throw SystemError::fromErrno(errno, QStringLiteral("Cannot create the folder ") + quotedPath(folder));
    if (!S_ISDIR(info.st_mode))
        throw SystemError::fromErrno(ENOTDIR, QStringLiteral("Cannot create the folder ") + quotedPath(folder));
}

// The whole file, followed by SavedState::kJsonPadding zero bytes, so that
// it is decoded where it lies.
QByteArray readPadded(const QString &path)
{
    QFile file(path);
    const auto fail = [&] {
        return SystemError(QStringLiteral("Cannot read the file %1: %2").arg(quotedPath(path), file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw fail();
    QByteArray data(file.size() + 1 + SavedState::kJsonPadding, Qt::Uninitialized);
    qsizetype size = 0;
    while (true) {
        // One byte more than the file held when opened tells whether it grew since.
        const qsizetype room = data.size() - SavedState::kJsonPadding - size;
        const qint64 count = file.read(data.data() + size, room);
        if (count < 0)
            throw fail();
        size += qsizetype(count);
        if (count == 0 || count < room)
            break;
        data.resize(data.size() * 2);
    }
    std::memset(data.data() + size, 0, size_t(SavedState::kJsonPadding));
    data.truncate(size + SavedState::kJsonPadding);
    return data;
}

} // namespace

StateStore::StateStore(const std::optional<QString> &folder) : m_folder(folder ? *folder : defaultFolder())
{
    if (m_folder.isEmpty() || m_folder.contains(QChar(0)))
        throw SystemError::fromErrno(ENOENT, QStringLiteral("Cannot create the folder ") + quotedPath(m_folder));
    createFolders(m_folder);
}

QString StateStore::filePath() const
{
    return m_folder + QStringLiteral("/profiles.json");
}

SavedState StateStore::load() const
{
    const QString path = filePath();
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return SavedState();
        throw SystemError::fromErrno(errno, QStringLiteral("Cannot read the file ") + quotedPath(path));
    }
    const QByteArray data = readPadded(path);
    try {
        return SavedState::fromPaddedJson(QByteArrayView(data).chopped(SavedState::kJsonPadding));
    } catch (const SystemError &error) {
        // The decoder names the place in the text; this names the file.
        throw SystemError(QStringLiteral("%1 (file %2)").arg(error.localizedDescription(), quotedPath(path)));
    }
}

void StateStore::save(const SavedState &state) const
{
    const QString path = filePath();
    QSaveFile file(path);
    auto fail = [&] {
        return SystemError(QStringLiteral("Cannot save the file %1: %2").arg(quotedPath(path), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw fail();
    // Private before the new content takes the file's place.
    if (::fchmod(file.handle(), 0600) != 0) {
        const int error = errno;
        file.cancelWriting();
        throw SystemError::fromErrno(error, QStringLiteral("Cannot save the file ") + quotedPath(path));
    }
    // Written as it is encoded; a failure on the way leaves the old file.
    try {
        state.writeJson([&](QByteArrayView piece) {
            if (file.write(piece.data(), piece.size()) != piece.size())
                throw fail();
        });
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw fail();
}

} // namespace corvane
