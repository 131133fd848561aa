#include "model/Scan.h"

#include "model/Errors.h"
#include "model/FileAccess.h"
#include "model/ExclusionRules.h"
#include "model/ScanTestHook.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corvane {
namespace {

std::atomic<testhooks::ScanFolderHook> folderHook{nullptr};

SyncError movedOutside()
{
    return SyncError::message(QStringLiteral("A file moved outside the selected local folder while scanning."));
}

bool isValidUtf8(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            [[maybe_unused]] const QString decoded = decoder.decode(QByteArrayView(text.data(), text.size()));
            return !decoder.hasError();
        }
    }
    return true;
}

bool isAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

bool sameItem(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An open folder being listed; owns its descriptor.
class FolderStream {
public:
    explicit FolderStream(int fd) : m_dir(::fdopendir(fd))
    {
        if (!m_dir)
            ::close(fd);
    }
    ~FolderStream()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    FolderStream(const FolderStream &) = delete;
    FolderStream &operator=(const FolderStream &) = delete;

    bool isOpen() const { return m_dir != nullptr; }
    int fd() const { return ::dirfd(m_dir); }
    // The next entry, or nullptr at the end or on an error (errno tells).
    const dirent *next()
    {
        errno = 0;
        return ::readdir(m_dir);
    }

private:
    DIR *m_dir;
};

// One scan: a depth-first walk over descriptors, so that no symbolic link is
// ever followed and every item is reached through the folder it was listed in.
class Scanner {
public:
    Scanner(const Profile &profile, QString root)
        : m_rules(profile.exclusions),
          m_selection(profile.effectiveSyncSelection() ? &*profile.effectiveSyncSelection() : nullptr),
          m_root(std::move(root)), m_hook(folderHook.load(std::memory_order_acquire))
    {
    }

    Baseline run(int rootFd, const Baseline &known)
    {
        FolderStream root(rootFd);
        if (!root.isOpen())
            throw SyncError::message(QStringLiteral("Cannot read the local folder."));
        m_known = known.begin();
        m_knownEnd = known.end();
        if (!known.empty())
            m_result.reserve(known.size() + known.size() / 16 + 16);
        list(root);
        // Found in path order already, unless two folder names in one
        // folder are canonically equivalent; then sorted here.
        return Baseline::fromEntries(std::move(m_result), Baseline::Equal::keepFirst);
    }

private:
    QString absolute(std::string_view relative) const
    {
        if (relative.empty())
            return m_root;
        const QString tail = QString::fromUtf8(relative.data(), qsizetype(relative.size()));
        return m_root.endsWith(QLatin1Char('/')) ? m_root + tail : m_root + QLatin1Char('/') + tail;
    }

    RelativePath currentPath() const { return QString::fromUtf8(m_path.data(), qsizetype(m_path.size())); }

    // The current file's path, as a known path when one is spelled the same.
    // Both come in path order, so a cursor through the known paths finds
    // each one at once; a folder that has not changed costs no new text.
    RelativePath resultPath()
    {
        if (m_known != m_knownEnd && spelledAsCurrent(m_known->first.text()))
            return (m_known++)->first;
        RelativePath path = currentPath();
        while (m_known != m_knownEnd && m_known->first < path)
            ++m_known;
        if (m_known != m_knownEnd && m_known->first == path && m_known->first.text() == path.text())
            return (m_known++)->first;
        return path;
    }

    // Whether text is the current path, judged cheaply for ASCII paths (a
    // path with other characters is compared as text by the caller).
    bool spelledAsCurrent(const QString &text) const
    {
        if (text.size() != qsizetype(m_path.size()))
            return false;
        const QChar *const units = text.constData();
        for (size_t i = 0; i < m_path.size(); ++i) {
            const auto byte = static_cast<unsigned char>(m_path[i]);
            if (byte >= 0x80 || units[i].unicode() != byte)
                return false;
        }
        return true;
    }

    // One item of a folder, read before any of them is visited.
    struct Item {
        std::string name;
        std::string order; // the NFC name, with a "/" after a folder's; empty: the name itself
        const std::string &key() const { return order.empty() ? name : order; }
        unsigned char type;
        bool haveInfo;
        struct stat info;
    };

    // Visits the folder's items in the order of their paths, so that the
    // files of the whole walk come out sorted: a folder's items all begin
    // with its name and a "/", so they sort as that text does among its
    // siblings.
    void list(FolderStream &folder)
    {
        std::vector<Item> items;
        while (const dirent *entry = folder.next()) {
            if (isDotOrDotDot(entry->d_name))
                continue;
            const std::string_view name(entry->d_name);
            // A name that is not UTF-8 has no faithful text form: no
            // relative path can name it, so it cannot take part.
            if (!isValidUtf8(name))
                continue;
            Item item{std::string(name), std::string(), entry->d_type, false, {}};
            if (item.type == DT_UNKNOWN) {
                const size_t mark = m_path.size();
                m_path.append(name);
                readInfo(folder.fd(), entry->d_name, item.info);
                m_path.resize(mark);
                item.haveInfo = true;
                item.type = S_ISLNK(item.info.st_mode) ? DT_LNK
                    : S_ISDIR(item.info.st_mode)       ? DT_DIR
                    : S_ISREG(item.info.st_mode)       ? DT_REG
                                                       : DT_UNKNOWN;
            }
            item.order = sortingName(item.name, item.type == DT_DIR);
            items.push_back(std::move(item));
        }
        if (errno != 0) {
            const std::string_view folderPath(m_path.data(), m_path.empty() ? 0 : m_path.size() - 1);
            throw SystemError::fromErrno(errno, QStringLiteral("Cannot read the folder ") + quotedPath(absolute(folderPath)));
        }
        // UTF-8 byte order is code-point order.
        std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.key() < b.key(); });
        FolderNames names;
        for (const Item &item : items) {
            const size_t mark = m_path.size();
            visit(folder.fd(), item, names);
            m_path.resize(mark);
        }
    }

    // The normalised forms of the non-ASCII names of one folder that take
    // part so far. ASCII names are their own normal form: distinct bytes,
    // distinct names.
    using FolderNames = QSet<QString>;

    // Two names of one folder that differ only in their Unicode normal form
    // (Linux keeps both) would share one relative path: one of them would
    // silently never sync.
    void claim(std::string_view name, FolderNames &names) const
    {
        if (isAscii(name))
            return;
        const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
        const QString normalised = text.normalized(QString::NormalizationForm_C);
        if (names.contains(normalised)) {
            const std::string_view folderPath(m_path.data(), m_path.size() - name.size() - (m_path.size() > name.size()));
            throw SyncError::message(QStringLiteral("The folder %1 holds two items named %2 in different Unicode forms. "
                                                    "Rename one of them.")
                                         .arg(quotedPath(absolute(folderPath)), quotedPath(text)));
        }
        names.insert(normalised);
    }

    // The text a name sorts by among its siblings, or nothing when that is
    // the name itself (an ASCII name of a file).
    static std::string sortingName(const std::string &name, bool folder)
    {
        const bool ascii =
            std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii && !folder)
            return {};
        std::string order = ascii ? name
                                  : QString::fromUtf8(name.data(), qsizetype(name.size()))
                                        .normalized(QString::NormalizationForm_C)
                                        .toStdString();
        if (folder)
            order.push_back('/');
        return order;
    }

    void visit(int folderFd, const Item &item, FolderNames &names)
    {
        // Symbolic links are neither followed nor listed.
        if (item.type == DT_LNK)
            return;
        const std::string_view nameView(item.name);
        const char *const name = item.name.c_str();
        m_path.append(nameView);
        if (m_rules.excludesChild(m_path, nameView))
            return;

        if (item.type == DT_DIR) {
            if (m_selection && !m_selection->shouldVisit(currentPath()))
                return;
            claim(nameView, names);
            enter(folderFd, name);
            return;
        }
        if (item.type != DT_REG)
            return; // sockets, pipes and devices take no part
        if (m_selection && !m_selection->includes(currentPath()))
            return;
        struct stat info = item.info;
        if (!item.haveInfo)
            readInfo(folderFd, name, info);
        if (S_ISREG(info.st_mode)) {
            claim(nameView, names);
            m_result.emplace_back(resultPath(), Fingerprint::fromStat(info));
        }
    }

    void readInfo(int folderFd, const char *name, struct stat &info) const
    {
        if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            throw SystemError::fromErrno(errno, QStringLiteral("Cannot read the attributes of ") + quotedPath(absolute(m_path)));
    }

    void enter(int parentFd, const char *name)
    {
        if (m_hook)
            m_hook(currentPath().text());
        const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            struct stat now {};
            if (::fstatat(parentFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(now.st_mode))
                throw movedOutside(); // the folder was swapped for a link since it was listed
            if (error == ENOENT || error == ENOTDIR)
                throw movedOutside(); // it was moved (or replaced) since it was listed
            throw SystemError::fromErrno(error, QStringLiteral("Cannot read the folder ") + quotedPath(absolute(m_path)));
        }
        FolderStream folder(fd);
        struct stat opened {};
        if (!folder.isOpen() || ::fstat(folder.fd(), &opened) != 0)
            throw SystemError::fromErrno(errno, QStringLiteral("Cannot read the folder ") + quotedPath(absolute(m_path)));

        m_path.push_back('/');
        list(folder);
        m_path.pop_back();

        // What was listed came from the folder that was opened; if that
        // folder no longer stands where it was entered, it may lie outside
        // the local folder now.
        struct stat now {};
        if (::fstatat(parentFd, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !sameItem(now, opened))
            throw movedOutside();
    }

    ExclusionRules m_rules;
    const DownloadSelection *m_selection;
    QString m_root;
    testhooks::ScanFolderHook m_hook;
    std::string m_path; // the current item's relative path, UTF-8
    std::vector<Baseline::value_type> m_result; // in the order found
    Baseline::const_iterator m_known = nullptr;    // the next known path
    Baseline::const_iterator m_knownEnd = nullptr;
};

} // namespace

void testhooks::setScanFolderHook(ScanFolderHook hook)
{
    folderHook.store(hook, std::memory_order_release);
}

Baseline scan(const Profile &profile)
{
    return scan(profile, Baseline());
}

Baseline scan(const Profile &profile, const Baseline &known)
{
    const QString &folder = profile.localFolder;
    const QByteArray encoded = QFile::encodeName(folder);
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        folder.contains(QChar(0)) ? nullptr : ::realpath(encoded.constData(), nullptr), &std::free);
    if (!resolved) {
        const int error = folder.contains(QChar(0)) ? ENOENT : errno;
        throw SystemError::fromErrno(error, QStringLiteral("Cannot open the local folder ") + quotedPath(folder));
    }
    const QString root = QFile::decodeName(resolved.get());

    struct stat info {};
    if (::stat(resolved.get(), &info) != 0)
        throw SystemError::fromErrno(errno, QStringLiteral("Cannot open the local folder ") + quotedPath(root));
    if (!S_ISDIR(info.st_mode) || ::access(resolved.get(), R_OK) != 0)
        throw SyncError::message(QStringLiteral("The local folder is unavailable or unreadable."));

    const int fd = ::open(resolved.get(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw SyncError::message(QStringLiteral("Cannot read the local folder."));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        ::close(fd);
        throw SyncError::message(QStringLiteral("Cannot read the local folder."));
    }

    Baseline result = Scanner(profile, root).run(fd, known);

    // The folder itself must still be the one that was listed.
    if (::lstat(resolved.get(), &info) != 0 || !sameItem(info, opened))
        throw movedOutside();
    return result;
}

} // namespace corvane
