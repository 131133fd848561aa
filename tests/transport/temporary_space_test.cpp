// The private copy of an upload on a temporary folder that is short of
// room: a real 1 MiB file system (tmpfs, in a mount namespace of a child
// process of its own), and a limit on the size of files written.

#include "ChildPipe.h"
#include "TransportTestSupport.h"

#include "model/Errors.h"
#include "model/Fingerprint.h"
#include "transport/FTPTransport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

// The child's exit status when what the test needs cannot be set up here.
constexpr int kCannotSetUp = 77;

// The temporary folder of the child: a 1 MiB tmpfs mounted on mountPoint,
// or with no mount point given, a file size limit of 64 KiB.
struct Shortage {
    QString mountPoint;
};

// Runs work in a forked child with the temporary folder at folder, short
// of room as the shortage says, and hands back what work returned; none
// when the shortage cannot be made here (a tmpfs needs root and mount
// namespaces).
std::optional<QString> inChild(const Shortage &shortage, const QString &folder, const std::function<QString()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (!shortage.mountPoint.isEmpty()) {
            // Mounts made here stay in this child's namespace.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", QFile::encodeName(shortage.mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           "size=1m,mode=0700")
                       != 0)
                ::_exit(kCannotSetUp);
        } else {
            const struct rlimit limit = {64 * 1024, 64 * 1024};
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(kCannotSetUp);
        }
        ::setenv("TMPDIR", QFile::encodeName(folder).constData(), 1);
        const QByteArray text = work().toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(channel[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    const QByteArray text = test::readToEnd(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// The message of the upload's failure, and the names of what was created
// directly in the temporary folder meanwhile, one a line.
QString uploadFailure(const FTPTransport &ftp, const QString &path, const QString &temporaryFolder)
{
    const UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ::inotify_add_watch(watch.get(), QFile::encodeName(temporaryFolder).constData(), IN_CREATE);
    QString message = QStringLiteral("<no error>");
    try {
        ftp.upload(path, Fingerprint::read(ftp.profile().localFolder + QLatin1Char('/') + path));
    } catch (const std::exception &error) {
        message = localizedDescription(error);
    }
    QString created;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch.get(), events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            created += QLatin1Char('\n') + QFile::decodeName(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return message + created;
}

class TemporarySpace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid() && m_temporary.isValid());
        m_localFolder = QFileInfo(m_local.path()).canonicalFilePath();
        m_temporaryFolder = QFileInfo(m_temporary.path()).canonicalFilePath();
    }

    QString writeLocal(const QString &name, qsizetype size) const
    {
        QFile file(m_localFolder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return file.fileName();
    }

    // Nothing listens on port 1: an upload that gets as far as curl fails
    // with curl's connection error.
    FTPTransport transport() const { return FTPTransport(loopbackProfile(1, m_localFolder), QString(), newControl()); }

    QTemporaryDir m_local;
    QTemporaryDir m_temporary;
    QString m_localFolder;
    QString m_temporaryFolder;
};

} // namespace

TEST_F(TemporarySpace, FileLargerThanTheFreeSpaceFailsBeforeAnythingIsWrittenThere)
{
    const QString big = writeLocal(QStringLiteral("big.bin"), 3 * 1000 * 1000);
    const QString small = writeLocal(QStringLiteral("small.bin"), 200 * 1000);
    const Shortage tmpfs{m_temporaryFolder};

    const std::optional<QString> refused = inChild(tmpfs, m_temporaryFolder, [&] {
        return uploadFailure(transport(), QStringLiteral("big.bin"), m_temporaryFolder);
    });
    if (!refused)
        GTEST_SKIP() << "needs root and mount namespaces for a 1 MiB tmpfs";
    // Named by the user's file and the temporary folder, and no private
    // folder was made, let alone filled.
    EXPECT_EQ(*refused, QStringLiteral("Cannot copy \"%1\" into the temporary folder \"%2\": No space left on device")
                            .arg(big, m_temporaryFolder));

    // A file that fits goes on to the server.
    const std::optional<QString> sent = inChild(tmpfs, m_temporaryFolder, [&] {
        return uploadFailure(transport(), QStringLiteral("small.bin"), m_temporaryFolder);
    });
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->startsWith(QStringLiteral("Cannot copy"))) << sent->toStdString();
    EXPECT_TRUE(sent->contains(QStringLiteral("\ncorvane-"))) << sent->toStdString();
}

TEST_F(TemporarySpace, CopyThatFailsOnTheWayNamesTheUsersFileAndLeavesNothing)
{
    const QString file = writeLocal(QStringLiteral("page.html"), 200 * 1000);
    const std::optional<QString> failure = inChild({}, m_temporaryFolder, [&] {
        const QString message = uploadFailure(transport(), QStringLiteral("page.html"), m_temporaryFolder);
        const QStringList left =
            QDir(m_temporaryFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        return message.section(QLatin1Char('\n'), 0, 0) + QStringLiteral(" | left: ") + left.join(u' ');
    });
    ASSERT_TRUE(failure) << "a file size limit needs no privileges";
    EXPECT_EQ(*failure, QStringLiteral("Cannot copy \"%1\" into the temporary folder \"%2\": File too large | left: ")
                            .arg(file, m_temporaryFolder));
}
