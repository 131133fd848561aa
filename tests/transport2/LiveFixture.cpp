/*
 * Gives each live test a server folder that it can reach in two ways: directly on disk, to arrange
 * files and dates, and over FTP through the transport under test. The constructor reads the
 * fixture's settings from the environment, and ready() must be checked before anything else is
 * used. OnCreate adds a second thread that waits for a file name to appear and then runs the
 * test's action once, in the middle of a transfer.
 */
#include "LiveFixture.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::testing {

namespace {

// An unset variable and an empty one look the same to the caller.
QString environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? QString::fromUtf8(value) : QString();
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The date is set after close(), since a later flush would move the modification time to now.
// Fractions of a second are dropped: 5.9 becomes 5.
void writeDated(const QString &path, const QByteArray &content, double secondsSince1970)
{
    std::filesystem::create_directories(fsPath(path).parent_path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    file.close();
    const struct timespec times[2] = {{time_t(secondsSince1970), 0}, {time_t(secondsSince1970), 0}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        throw std::runtime_error("cannot date " + path.toStdString());
}

} // namespace

// Without the fixture's port or site the constructor returns early: ready() stays false, and
// m_serverFolder stays empty, so the destructor removes nothing.
LiveFolders::LiveFolders(const QString &name)
{
    const QString port = environment("FTP_FIXTURE_PORT");
    const QString site = environment("FTP_FIXTURE_SITE");
    m_password = environment("FTP_FIXTURE_PASSWORD");
    if (port.isEmpty() || site.isEmpty() || !m_localParent.isValid())
        return;

    m_serverFolder = site + QLatin1Char('/') + name;
    // A run that was killed may have left files under the same name, and they would show up in
    // this test's listings.
    std::filesystem::remove_all(fsPath(m_serverFolder));
    std::filesystem::create_directories(fsPath(m_serverFolder));

    // The local folder must be its own resolved path (the transport refuses
    // a local folder reached through a symbolic link).
    const QString local = QString::fromStdString(std::filesystem::canonical(fsPath(m_localParent.path())).string())
        + QStringLiteral("/local");
    std::filesystem::create_directory(fsPath(local));

    m_profile.name = QStringLiteral("Live");
    m_profile.host = QStringLiteral("127.0.0.1");
    m_profile.port = port.toLongLong();
    m_profile.transport = TransferProtocol::ftp;
    m_profile.username = environment("FTP_FIXTURE_USER");
    // The same folder as m_serverFolder, as an FTP client sees it: the fixture's site directory
    // appears as "/site".
    m_profile.remoteFolder = QStringLiteral("/site/") + name;
    m_profile.localFolder = local;
    m_ready = true;
}

LiveFolders::~LiveFolders()
{
    if (!m_serverFolder.isEmpty()) {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(fsPath(m_serverFolder), ignored);
    }
}

FTPTransport LiveFolders::transport() const
{
    return transport(m_profile);
}

// Every call makes a new TransferControl, so cancelling one transport does not stop another. A
// test that cancels must keep the transport it is running.
FTPTransport LiveFolders::transport(const Profile &profile) const
{
    return FTPTransport(profile, m_password, std::make_shared<TransferControl>());
}

QString LiveFolders::local(const QString &path) const
{
    return path.isEmpty() ? m_profile.localFolder : m_profile.localFolder + QLatin1Char('/') + path;
}

void LiveFolders::putOnServer(const QString &path, const QByteArray &content, double secondsSince1970) const
{
    writeDated(m_serverFolder + QLatin1Char('/') + path, content, secondsSince1970);
}

void LiveFolders::makeServerFolder(const QString &path) const
{
    std::filesystem::create_directories(fsPath(m_serverFolder + QLatin1Char('/') + path));
}

void LiveFolders::linkOnServer(const QString &path, const QString &target) const
{
    const std::filesystem::path link = fsPath(m_serverFolder + QLatin1Char('/') + path);
    // Only the link's own folder is created. The target need not exist, and a relative one is
    // resolved from the folder that holds the link.
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(fsPath(target), link);
}

void LiveFolders::putLocally(const QString &path, const QByteArray &content, double secondsSince1970) const
{
    writeDated(local(path), content, secondsSince1970);
}

QStringList LiveFolders::localEntries(const QString &folder) const
{
    // QDir::System brings in broken symbolic links and special files, so an unexpected leftover of
    // that kind fails the comparison too.
    QStringList names = QDir(local(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QByteArray LiveFolders::localContent(const QString &path) const
{
    QFile file(local(path));
    // A file that cannot be opened reads as empty, so expecting empty content does not prove that
    // the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The watch is in place before the thread starts, so a file created right after construction is
// queued and not missed. IN_MOVED_TO also catches names that arrive by a rename.
OnCreate::OnCreate(const QString &folder, std::function<bool(const QString &)> match, std::function<void()> action)
    : m_inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!m_inotify.isValid() || !m_wake.isValid()
        || ::inotify_add_watch(m_inotify.get(), QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) < 0)
        throw std::runtime_error("cannot watch " + folder.toStdString());

    m_thread = std::thread([this, match = std::move(match), action = std::move(action)] {
        alignas(inotify_event) char buffer[4096];
        while (!m_fired) {
            pollfd sources[2] = {{m_inotify.get(), POLLIN, 0}, {m_wake.get(), POLLIN, 0}};
            // The wait has no timeout; the destructor ends it through m_wake. A wake-up wins over
            // events still unread, so those no longer run the action.
            if (::poll(sources, 2, -1) < 0 || sources[1].revents)
                return;
            const ssize_t got = ::read(m_inotify.get(), buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // Records vary in length: len counts the padded name behind the fixed part, so a
                // 16-byte header with a len of 32 moves on by 48 bytes.
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len && match(QFile::decodeName(event->name))) {
                    action();
                    // Set after the action returns, so fired() being true means that the action
                    // has finished. It also ends the outer loop, which limits the action to one
                    // run.
                    m_fired = true;
                    break;
                }
            }
        }
    });
}

OnCreate::~OnCreate()
{
    // An eventfd accepts only 8-byte values. The join comes before the members are destroyed, so
    // the thread never polls a closed descriptor.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake.get(), &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
}

bool isPartFile(const QString &name)
{
    // Both ends are needed: the backup folder ".corvane-backups" has the prefix but is not a
    // download in progress.
    return name.startsWith(QLatin1String(".corvane-")) && name.endsWith(QLatin1String(".part"));
}

} // namespace corvane::testing
