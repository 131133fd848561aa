#include "editor/FolderListing.h"

#include "editor/FolderListingTestHook.h"
#include "model/Errors.h"
#include "transport/FinderOrder.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>

namespace corvane::browser {

namespace {

std::atomic<testhooks::LocalListingHook> listingHook{nullptr};

struct DirectoryCloser {
    void operator()(DIR *directory) const { ::closedir(directory); }
};

struct LocalItem {
    QString name;
    bool directory = false;
};

// The regular files and folders directly in folder, hidden ones included,
// in the order the folder gives them. Symbolic links and other kinds of
// item are left out, and so are names that are not valid UTF-8 (they could
// not be addressed by the name shown). Nothing when the folder cannot be
// opened or fails while it is read; an item whose attributes cannot be
// read raises.
std::optional<QList<LocalItem>> localItems(const QString &folder, bool followFinalLink)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followFinalLink ? 0 : O_NOFOLLOW);
    const int folderFd = ::open(QFile::encodeName(folder).constData(), flags);
    if (folderFd < 0)
        return std::nullopt;
    // From here on closedir closes the descriptor.
    const std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(folderFd));
    if (!directory) {
        ::close(folderFd);
        return std::nullopt;
    }

    if (const testhooks::LocalListingHook hook = listingHook.load(std::memory_order_acquire))
        hook(folder, folderFd);

    QList<LocalItem> items;
    for (;;) {
        errno = 0;
        const dirent *item = ::readdir(directory.get());
        if (!item) {
            if (errno != 0)
                return std::nullopt;
            break;
        }
        const QByteArrayView bytes(item->d_name);
        if (bytes == "." || bytes == "..")
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString name = decoder(bytes);
        if (decoder.hasError())
            continue;

        struct stat status {};
        if (::fstatat(folderFd, item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            throw SystemError::fromErrno(errno, folder + QLatin1Char('/') + name);
        if (S_ISLNK(status.st_mode))
            continue;
        if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode))
            continue;
        items.append({name, S_ISDIR(status.st_mode)});
    }
    return items;
}

} // namespace

void sortFolderFirst(QList<RemoteEntry> &entries)
{
    const FinderOrder order;
    std::stable_sort(entries.begin(), entries.end(), [&](const RemoteEntry &a, const RemoteEntry &b) {
        if (a.directory != b.directory)
            return a.directory;
        return order(a.name, b.name);
    });
}

QList<RemoteEntry> listFolder(const FTPTransport &transport, const QString &path, bool includeLocal,
                              bool localOnly)
{
    QList<RemoteEntry> entries;
    if (!includeLocal || !localOnly)
        entries = transport.list(path);

    if (includeLocal) {
        const bool root = path.isEmpty();
        const QString folder = root ? transport.profile().localFolder : transport.safeLocalURL(path);
        // The local folder itself is addressed as it is stored; below it the
        // path check has just refused every symbolic link on the way, and the
        // final one is not followed either.
        if (const std::optional<QList<LocalItem>> items = localItems(folder, root)) {
            // Canonically equivalent spellings are one name.
            QSet<QString> names;
            for (const RemoteEntry &entry : std::as_const(entries))
                names.insert(entry.name.normalized(QString::NormalizationForm_C));
            for (const LocalItem &item : *items) {
                const QString key = item.name.normalized(QString::NormalizationForm_C);
                if (names.contains(key))
                    continue;
                entries.append(RemoteEntry{item.name, item.directory, std::nullopt, true});
                names.insert(key);
            }
        }
    }

    sortFolderFirst(entries);
    return entries;
}

} // namespace corvane::browser

void corvane::testhooks::setLocalListingHook(LocalListingHook hook)
{
    browser::listingHook.store(hook, std::memory_order_release);
}
