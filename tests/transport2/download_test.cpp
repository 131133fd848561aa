// The initial download against the fixture in the moments the integration
// run cannot reach: a download stopped halfway, a local file that appears
// while its server copy is being fetched, and local names that are
// canonically equivalent to the server's.

#include "LiveFixture.h"
#include "TestSupport.h"

#include "model/Errors.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace corvane;
using namespace corvane::testing;

namespace {

constexpr double kServerDate = 1'700'000'000;
const QByteArray kLarge(32 * 1024 * 1024, 'x');

struct Recorded {
    QStringList report;
    QStringList installed;

    FTPTransport::Report reporter()
    {
        return [this](const QString &line) { report.append(line); };
    }
    FTPTransport::Installed collector()
    {
        return [this](const QString &path, const Fingerprint &) { installed.append(path); };
    }
};

} // namespace

TEST(DownloadTree, StoppedHalfwayLeavesNeitherPartFileNorHalfFile)
{
    const LiveFolders folders(QStringLiteral("download-stopped"));
    ASSERT_TRUE(folders.ready());
    folders.putOnServer(QStringLiteral("big.bin"), kLarge, kServerDate);
    const FTPTransport ftp = folders.transport();
    Recorded recorded;
    {
        const OnCreate stop(folders.local(), isPartFile, [&] { ftp.control()->cancel(); });
        EXPECT_THROW(ftp.downloadTree(QString(), 0, recorded.reporter(), recorded.collector()), CancellationError);
        EXPECT_TRUE(stop.fired());
    }
    EXPECT_EQ(folders.localEntries(), QStringList());
    EXPECT_EQ(recorded.report, QStringList{QStringLiteral("Downloading big.bin")});
    EXPECT_TRUE(recorded.installed.isEmpty());
}

TEST(DownloadTree, LocalFileAppearingDuringTheDownloadIsKept)
{
    const LiveFolders folders(QStringLiteral("download-race"));
    ASSERT_TRUE(folders.ready());
    folders.putOnServer(QStringLiteral("big.bin"), kLarge, kServerDate);
    const FTPTransport ftp = folders.transport();
    Recorded recorded;
    {
        const OnCreate appear(folders.local(), isPartFile, [&] {
            QFile file(folders.local(QStringLiteral("big.bin")));
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                file.write("local work");
        });
        ftp.downloadTree(QString(), 0, recorded.reporter(), recorded.collector());
        EXPECT_TRUE(appear.fired());
    }
    EXPECT_EQ(recorded.report, (QStringList{QStringLiteral("Downloading big.bin"),
                                            QStringLiteral("Kept existing local file: big.bin")}));
    EXPECT_TRUE(recorded.installed.isEmpty());
    EXPECT_EQ(folders.localContent(QStringLiteral("big.bin")), QByteArray("local work"));
    EXPECT_EQ(folders.localEntries(), QStringList{QStringLiteral("big.bin")});
}

TEST(DownloadTree, CanonicallyEquivalentLocalNamesAreNotDoubled)
{
    const LiveFolders folders(QStringLiteral("download-equivalent"));
    ASSERT_TRUE(folders.ready());
    const QString composed = QStringLiteral("caf\u00e9");    // as the server spells it
    const QString decomposed = QStringLiteral("cafe\u0301"); // as the local folder does
    folders.putOnServer(composed + QStringLiteral("/new.txt"), "new on the server", kServerDate);
    folders.putOnServer(composed + QStringLiteral(".txt"), "server copy", kServerDate);
    folders.putLocally(decomposed + QStringLiteral("/old.txt"), "local only", kServerDate - 100);
    folders.putLocally(decomposed + QStringLiteral(".txt"), "older local copy", kServerDate - 100);

    Recorded recorded;
    folders.transport().downloadTree(QString(), 0, recorded.reporter(), recorded.collector());

    EXPECT_EQ(folders.localEntries(),
              (QStringList{QStringLiteral(".corvane-backups"), decomposed, decomposed + QStringLiteral(".txt")}));
    EXPECT_EQ(folders.localEntries(decomposed), (QStringList{QStringLiteral("new.txt"), QStringLiteral("old.txt")}));
    EXPECT_EQ(folders.localContent(decomposed + QStringLiteral(".txt")), QByteArray("server copy"));
    EXPECT_EQ(folders.localContent(decomposed + QStringLiteral("/new.txt")), QByteArray("new on the server"));
    // What was installed is named as it now stands on disk.
    QStringList installed = recorded.installed;
    installed.sort();
    EXPECT_EQ(installed, (QStringList{decomposed + QStringLiteral(".txt"), decomposed + QStringLiteral("/new.txt")}));
}

TEST(DownloadTree, FailingInstalledCallbackEndsTheWalkAndKeepsTheFile)
{
    const LiveFolders folders(QStringLiteral("download-installed-fails"));
    ASSERT_TRUE(folders.ready());
    folders.putOnServer(QStringLiteral("a.txt"), "first", kServerDate);
    folders.putOnServer(QStringLiteral("b.txt"), "second", kServerDate);
    QStringList report;
    const auto refuse = [](const QString &, const Fingerprint &) {
        throw SyncError::message(QStringLiteral("Could not record the download."));
    };
    try {
        folders.transport().downloadTree(QString(), 0, [&](const QString &line) { report.append(line); }, refuse);
        ADD_FAILURE() << "no error";
    } catch (const SyncError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Could not record the download."));
    }
    // The first file stays installed, nothing after it is fetched, and no
    // hidden download is left.
    ASSERT_EQ(report.size(), 1);
    const QString first = report.first().mid(QStringLiteral("Downloading ").size());
    EXPECT_EQ(folders.localEntries(), QStringList{first});
    EXPECT_EQ(folders.localContent(first), first == QLatin1String("a.txt") ? QByteArray("first") : QByteArray("second"));
}

// A walk 128 levels down costs the fixture a CWD per component and level,
// so the limit is reached here through the depth argument: the level at
// depth 127 is walked, a folder in it (depth 128) ends the whole walk.
TEST(DownloadTree, DepthLimitLets127LevelsThroughAndStopsAt128)
{
    const QString kTooDeep = QStringLiteral("The remote folder is nested more than 128 levels deep.");
    const LiveFolders folders(QStringLiteral("download-depth"));
    ASSERT_TRUE(folders.ready());
    folders.putOnServer(QStringLiteral("top.txt"), "at depth 127", kServerDate);
    folders.putOnServer(QStringLiteral("sub/below.txt"), "at depth 128", kServerDate);

    Profile topOnly = folders.profile();
    topOnly.syncSelection = DownloadSelection(PathMap<bool>{{"top.txt", true}});
    Recorded recorded;
    folders.transport(topOnly).downloadTree(QString(), 127, recorded.reporter(), recorded.collector());
    EXPECT_EQ(recorded.installed, QStringList{QStringLiteral("top.txt")});

    const auto walkError = [&](int depth) {
        try {
            folders.transport().downloadTree(QString(), depth, recorded.reporter(), recorded.collector());
        } catch (const SyncError &error) {
            return error.text();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(walkError(127), kTooDeep) << "entering sub is the 128th level";
    EXPECT_EQ(walkError(128), kTooDeep);
    EXPECT_EQ(folders.localEntries(QStringLiteral("sub")), QStringList()) << "nothing below the limit is downloaded";
}
