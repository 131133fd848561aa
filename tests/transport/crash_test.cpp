// A process killed with SIGKILL while its curl uploads to the loopback
// fixture (whose upload limit keeps the upload under way for seconds): the
// curl must end with it, and what the process left in the temporary folder
// goes at the next start.

#include "TransportTestSupport.h"

#include "transport/PrivateFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <climits>
#include <csignal>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

using namespace corvane;
using namespace corvane::testing;

namespace {

using Clock = std::chrono::steady_clock;

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The curl children of parent, by their pids.
QList<pid_t> curlChildrenOf(pid_t parent)
{
    QList<pid_t> pids;
    const QString wanted = QStringLiteral("\nPPid:\t%1\n").arg(parent);
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric || !QString::fromUtf8(readProcFile(QStringLiteral("/proc/%1/status").arg(pid))).contains(wanted))
            continue;
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == QStringLiteral("/usr/bin/curl"))
            pids.append(pid);
    }
    return pids;
}

// Polls until condition holds (true) or seconds have passed.
template <typename Condition>
bool waitUntil(double seconds, Condition condition)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

TEST(KilledUploader, CurlEndsWithTheProcessAndTheNextStartRemovesItsPrivateFolders)
{
    const QString port = qEnvironmentVariable("FTP_FIXTURE_PORT");
    const QString site = qEnvironmentVariable("FTP_FIXTURE_SITE");
    ASSERT_FALSE(port.isEmpty()) << "run this through tests/fixture/with_fixture.sh";
    QTemporaryDir localDir;
    PrivateTempDir temp; // the uploader inherits it as its TMPDIR
    const QString local = QFileInfo(localDir.path()).canonicalFilePath();
    {
        // At the fixture's 2 MiB/s, seconds of upload.
        QFile file(local + QStringLiteral("/big.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8 * 1024 * 1024, 'A'));
    }

    // This process adopts what the uploader leaves running, so that the end
    // of its curl can be seen, and how it ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const QByteArray portArgument = port.toUtf8();
    const QByteArray password = qgetenv("FTP_FIXTURE_PASSWORD");
    const QByteArray folderArgument = QFile::encodeName(local);
    const char *const arguments[] = {CORVANE_UPLOAD_CHILD,   portArgument.constData(), password.constData(),
                                     folderArgument.constData(), "big.bin",           nullptr};
    pid_t uploader = 0;
    ASSERT_EQ(::posix_spawn(&uploader, CORVANE_UPLOAD_CHILD, nullptr, nullptr, const_cast<char *const *>(arguments),
                            environ),
              0);

    // Under way: curl runs and the server holds part of the upload.
    QList<pid_t> curl;
    const auto uploading = [&] {
        curl = curlChildrenOf(uploader);
        const QStringList parts = QDir(site).entryList({QStringLiteral(".corvane-*.part")}, QDir::Files | QDir::Hidden);
        return curl.size() == 1 && !parts.isEmpty() && QFileInfo(site + QLatin1Char('/') + parts.first()).size() > 0;
    };
    ASSERT_TRUE(waitUntil(30, uploading));

    ASSERT_EQ(::kill(uploader, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(uploader, &status, 0), uploader);

    // The curl ends at once by the signal its parent's death sends; left
    // running it would finish the upload and its rename seconds later.
    siginfo_t ended{};
    ASSERT_TRUE(waitUntil(30, [&] {
        return ::waitid(P_PID, id_t(curl.first()), &ended, WEXITED | WNOHANG) == 0 && ended.si_pid != 0;
    })) << "curl was not adopted by this process";
    EXPECT_EQ(ended.si_code, CLD_KILLED) << "curl exited with status " << ended.si_status;
    EXPECT_EQ(ended.si_status, SIGKILL);
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/big.bin")));

    // The uploader's private folders (its copy of the file, curl's output)
    // outlive it; the next start removes them, but not a live one.
    QStringList left = temp.entries();
    EXPECT_EQ(left.size(), 2) << left.join(u' ').toStdString();
    qint64 copied = 0;
    for (const QString &folder : left)
        copied += QFileInfo(temp.path() + QLatin1Char('/') + folder + QStringLiteral("/upload")).size();
    EXPECT_EQ(copied, 8 * 1024 * 1024);
    const PrivateFolder live = PrivateFolder::create();
    PrivateFolder::removeAbandoned();
    EXPECT_EQ(temp.entries(), QStringList{live.path().section(QLatin1Char('/'), -1)});
}
