// The initial download against the fixture in the moments the integration
// run cannot reach: a download stopped halfway, a local file that appears
// while its server copy is being fetched, and local names that are
// canonically equivalent to the server's.

#include "LiveFixture.h"
#include "TestSupport.h"

#include "model/Errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <map>

using namespace corvane;
using namespace corvane::testing;

namespace {

constexpr double kServerDate = 1'700'000'000;
// Large enough, at 32 MiB, for the watching thread to act on the part file while the transfer is
// still running.
const QByteArray kLarge(32 * 1024 * 1024, 'x');

struct Recorded {
    QStringList report;
    QStringList installed;

    // Both callbacks hold a pointer to this object, so it must stay in place until the walk that
    // uses them has ended.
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
    // Kept in a variable because the action must cancel the control of this very transport; a
    // second call to transport() would bring a new one.
    const FTPTransport ftp = folders.transport();
    Recorded recorded;
    {
        // The part file's appearance is the signal that the download is under way. The inner scope
        // joins the watching thread before the folder is examined.
        const OnCreate stop(folders.local(), isPartFile, [&] { ftp.control()->cancel(); });
        EXPECT_THROW(ftp.downloadTree(QString(), 0, recorded.reporter(), recorded.collector()), CancellationError);
        EXPECT_TRUE(stop.fired());
    }
    // Neither big.bin nor its hidden part file may remain, since a half file under the real name
    // would later pass for local work.
    EXPECT_EQ(folders.localEntries(), QStringList());
    EXPECT_EQ(recorded.report, QStringList{QStringLiteral("Downloading big.bin")});
    // Only a file that is completely in place may be passed to the installed callback.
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
        // When the part file appears, big.bin does not exist locally yet, so the walk has already
        // decided to fetch it. NewOnly makes the open fail if the name is taken, so this action
        // cannot overwrite a download that finished first.
        const OnCreate appear(folders.local(), isPartFile, [&] {
            QFile file(folders.local(QStringLiteral("big.bin")));
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                file.write("local work");
        });
        // Losing the race is not an error: the walk returns normally and says in its report that
        // the local file was kept.
        ftp.downloadTree(QString(), 0, recorded.reporter(), recorded.collector());
        EXPECT_TRUE(appear.fired());
    }
    EXPECT_EQ(recorded.report, (QStringList{QStringLiteral("Downloading big.bin"),
                                            QStringLiteral("Kept existing local file: big.bin")}));
    EXPECT_TRUE(recorded.installed.isEmpty());
    EXPECT_EQ(folders.localContent(QStringLiteral("big.bin")), QByteArray("local work"));
    // The fetched copy is discarded together with its part file, and no backup folder is made
    // because nothing was replaced.
    EXPECT_EQ(folders.localEntries(), QStringList{QStringLiteral("big.bin")});
}

// The same race with the local file spelled in the other normalisation
// form: it is the same path, so no twin is linked beside it.
TEST(DownloadTree, EquivalentLocalNameAppearingDuringTheDownloadIsKept)
{
    const LiveFolders folders(QStringLiteral("download-race-equivalent"));
    ASSERT_TRUE(folders.ready());
    // One accented letter in two spellings: U+00E9 is the bytes C3 A9 in UTF-8, while "e" followed
    // by U+0301 is 65 CC 81. To a Linux file system these are two different names, so looking up
    // the server's spelling alone would miss the local file.
    const QString composed = QStringLiteral("caf\u00e9.bin");
    const QString decomposed = QStringLiteral("cafe\u0301.bin");
    folders.putOnServer(composed, kLarge, kServerDate);
    const FTPTransport ftp = folders.transport();
    Recorded recorded;
    {
        const OnCreate appear(folders.local(), isPartFile, [&] {
            QFile file(folders.local(decomposed));
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                file.write("local work");
        });
        ftp.downloadTree(QString(), 0, recorded.reporter(), recorded.collector());
        EXPECT_TRUE(appear.fired());
    }
    // The report keeps the server's spelling, although the file on disk has the other.
    EXPECT_EQ(recorded.report, (QStringList{QStringLiteral("Downloading ") + composed,
                                            QStringLiteral("Kept existing local file: ") + composed}));
    EXPECT_TRUE(recorded.installed.isEmpty());
    // One entry, in the local spelling: a second one would mean that the download had been put
    // beside its twin.
    EXPECT_EQ(folders.localEntries(), QStringList{decomposed});
    EXPECT_EQ(folders.localContent(decomposed), QByteArray("local work"));
}

TEST(DownloadTree, CanonicallyEquivalentLocalNamesAreNotDoubled)
{
    const LiveFolders folders(QStringLiteral("download-equivalent"));
    ASSERT_TRUE(folders.ready());
    const QString composed = QStringLiteral("caf\u00e9");    // as the server spells it
    const QString decomposed = QStringLiteral("cafe\u0301"); // as the local folder does
    folders.putOnServer(composed + QStringLiteral("/new.txt"), "new on the server", kServerDate);
    folders.putOnServer(composed + QStringLiteral(".txt"), "server copy", kServerDate);
    // The folder and the file both exist in the local spelling beforehand, so the walk has to
    // match a directory as well as a file name.
    folders.putLocally(decomposed + QStringLiteral("/old.txt"), "local only", kServerDate - 100);
    folders.putLocally(decomposed + QStringLiteral(".txt"), "older local copy", kServerDate - 100);

    Recorded recorded;
    folders.transport().downloadTree(QString(), 0, recorded.reporter(), recorded.collector());

    // The backup folder is there because the local text file was 100 seconds older and so was
    // replaced. Each decomposed name appears once, without a composed twin.
    EXPECT_EQ(folders.localEntries(),
              (QStringList{QStringLiteral(".corvane-backups"), decomposed, decomposed + QStringLiteral(".txt")}));
    // The new file went into the existing folder, beside the file that only the local side has.
    EXPECT_EQ(folders.localEntries(decomposed), (QStringList{QStringLiteral("new.txt"), QStringLiteral("old.txt")}));
    EXPECT_EQ(folders.localContent(decomposed + QStringLiteral(".txt")), QByteArray("server copy"));
    EXPECT_EQ(folders.localContent(decomposed + QStringLiteral("/new.txt")), QByteArray("new on the server"));
    // What was installed is named as it now stands on disk.
    QStringList installed = recorded.installed;
    // The server decides the order of the walk, so the paths are sorted first; "." sorts before
    // "/", which puts the text file ahead of the one in the folder.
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
    // Stands for a caller that cannot record what was installed. It throws on the first file, when
    // that file is already in its final place.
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
    // Either file may come first in the server's listing, so the name is taken from the report
    // line and the expected content is chosen to match.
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
    // The selection leaves out sub, so the walk at depth 127 has no folder to enter and ends
    // normally.
    topOnly.syncSelection = DownloadSelection(PathMap<bool>{{"top.txt", true}});
    Recorded recorded;
    folders.transport(topOnly).downloadTree(QString(), 127, recorded.reporter(), recorded.collector());
    EXPECT_EQ(recorded.installed, QStringList{QStringLiteral("top.txt")});

    // Uses the unrestricted profile, so sub is selected again, and returns the error's text so
    // that both depths can be compared with one message.
    const auto walkError = [&](int depth) {
        try {
            folders.transport().downloadTree(QString(), depth, recorded.reporter(), recorded.collector());
        } catch (const SyncError &error) {
            return error.text();
        }
        return QStringLiteral("no error");
    };
    // Starting at 127, the step into sub makes 128 and fails. Starting at 128, the next check, the
    // first level is already too deep.
    EXPECT_EQ(walkError(127), kTooDeep) << "entering sub is the 128th level";
    EXPECT_EQ(walkError(128), kTooDeep);
    // localEntries() gives an empty list for a missing folder too, so this holds whether or not
    // sub was created before the limit was met.
    EXPECT_EQ(folders.localEntries(QStringLiteral("sub")), QStringList()) << "nothing below the limit is downloaded";
}

// A server whose LIST shows dot-names shows its dot-links there too, marked
// as links; MLSD reports them as their targets. Such a link is never
// fetched, not even when it is the only dot-name LIST shows.
TEST(DownloadTree, ServerLinksWithDotNamesAreNeverFollowed)
{
    const LiveFolders folders(QStringLiteral("download-dot-links"));
    ASSERT_TRUE(folders.ready());
    folders.putOnServer(QStringLiteral("page.html"), "page", kServerDate);
    folders.putOnServer(QStringLiteral("sub/inner.txt"), "inner", kServerDate);
    // Relative targets, resolved beside the links: one leads to a file and the other to a folder,
    // so following either would bring in page.html or inner.txt a second time.
    folders.linkOnServer(QStringLiteral(".alias"), QStringLiteral("page.html"));
    folders.linkOnServer(QStringLiteral(".linked"), QStringLiteral("sub"));

    Recorded recorded;
    folders.transport().downloadTree(QString(), 0, recorded.reporter(), recorded.collector());

    QStringList installed = recorded.installed;
    installed.sort();
    // Each real file is installed once, under its own path. A followed link would add .alias or
    // .linked/inner.txt.
    EXPECT_EQ(installed, (QStringList{QStringLiteral("page.html"), QStringLiteral("sub/inner.txt")}));
    EXPECT_EQ(folders.localEntries(), (QStringList{QStringLiteral("page.html"), QStringLiteral("sub")}));
}

// Existing local items where the server has files: only a local file more
// than a second older than its server copy is replaced (with a backup);
// same-date, slightly older and newer local work and other kinds of item
// are kept, each with its report line.
TEST(DownloadTree, ExistingLocalItemsAreReplacedOnlyWhenClearlyOlder)
{
    const LiveFolders folders(QStringLiteral("download-existing"));
    ASSERT_TRUE(folders.ready());
    // The second row is the boundary: a local file exactly one second older is still kept, because
    // a difference of 1 is not more than 1. The NaN row makes a folder where the server has a
    // file.
    const struct {
        const char *name;
        double localShift; // local date minus the server's; NaN: a local folder
        bool replaced;
    } cases[] = {
        {"older.txt", -100, true},
        {"a-second-older.txt", -1, false},
        {"same.txt", 0, false},
        {"newer.txt", 100, false},
        {"folder.txt", std::nan(""), false},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        folders.putOnServer(name, "server copy", kServerDate);
        // NaN is unequal to everything, itself included, so it has to be tested with isnan().
        if (std::isnan(c.localShift))
            ASSERT_TRUE(QDir().mkpath(folders.local(name)));
        else
            folders.putLocally(name, "local work", kServerDate + c.localShift);
    }

    Recorded recorded;
    std::map<QString, Fingerprint> installed;
    // The fingerprints matter here, not just the paths, so a map takes the place of Recorded's
    // collector.
    folders.transport().downloadTree(QString(), 0, recorded.reporter(),
                                     [&](const QString &path, const Fingerprint &fingerprint) {
                                         installed.emplace(path, fingerprint);
                                     });

    QStringList report = recorded.report;
    // The order is checked before the report is sorted below: the update line must directly follow
    // the announcement of its download. indexOf() gives -1 for a missing line, which the first
    // condition catches.
    const qsizetype announced = report.indexOf(QStringLiteral("Downloading newer server copy: older.txt"));
    const qsizetype updated =
        report.indexOf(QStringLiteral("Updated older local file: older.txt (previous local copy backed up)"));
    EXPECT_TRUE(announced >= 0 && updated == announced + 1) << report.join(QLatin1Char('\n')).toStdString();
    report.sort();
    EXPECT_EQ(report, (QStringList{
                          QStringLiteral("Downloading newer server copy: older.txt"),
                          QStringLiteral("Kept local file with the same or newer date: a-second-older.txt"),
                          QStringLiteral("Kept local file with the same or newer date: newer.txt"),
                          QStringLiteral("Kept local file with the same or newer date: same.txt"),
                          QStringLiteral("Kept local item with a different type: folder.txt"),
                          QStringLiteral("Updated older local file: older.txt (previous local copy backed up)"),
                      }));

    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        if (std::isnan(c.localShift)) {
            // Still a folder and still empty: the server's file was neither put in its place nor
            // stored inside it.
            EXPECT_EQ(folders.localEntries(name), QStringList());
            continue;
        }
        EXPECT_EQ(folders.localContent(name), c.replaced ? QByteArray("server copy") : QByteArray("local work"));
        // Kept files are not passed to the callback, so a caller cannot record them as matching
        // the server.
        EXPECT_EQ(installed.count(name), c.replaced ? 1u : 0u);
    }
    ASSERT_EQ(installed.size(), 1u);
    const Fingerprint now = Fingerprint::read(folders.local(QStringLiteral("older.txt")));
    // The fingerprint passed on must equal a fresh reading of the file in its final place;
    // otherwise an untouched file would look changed to a later comparison.
    EXPECT_EQ(installed.begin()->second, now);
    EXPECT_EQ(now.modified, kServerDate) << "the server's date stays on the swapped-in file";

    // The old copy is under .corvane-backups/<UUID>/older.txt, and nothing hidden stays.
    const QStringList backupFolders = folders.localEntries(QStringLiteral(".corvane-backups"));
    ASSERT_EQ(backupFolders.size(), 1);
    // Upper-case hexadecimal groups of 8, 4, 4, 4 and 12 digits, without the braces that QUuid
    // adds by default.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(backupFolders.first())
                    .hasMatch())
        << backupFolders.first().toStdString();
    const QString backup = QStringLiteral(".corvane-backups/") + backupFolders.first();
    EXPECT_EQ(folders.localEntries(backup), QStringList{QStringLiteral("older.txt")});
    // The backup holds the content from before the swap, so the replaced local work can still be
    // recovered.
    EXPECT_EQ(folders.localContent(backup + QStringLiteral("/older.txt")), QByteArray("local work"));
    EXPECT_EQ(folders.localEntries().filter(QStringLiteral(".part")), QStringList());
}

TEST(DownloadTree, LocalFileWhereTheServerHasAFolderEndsTheAttempt)
{
    const LiveFolders folders(QStringLiteral("download-file-for-folder"));
    ASSERT_TRUE(folders.ready());
    folders.putOnServer(QStringLiteral("docs/page.html"), "server page", kServerDate);
    // The reverse of the folder.txt case above: there the local folder is kept and the walk goes
    // on, but here the server's files have no folder to go into.
    folders.putLocally(QStringLiteral("docs"), "a local file", kServerDate);

    Recorded recorded;
    // An exception and not a report line, so the caller cannot take the attempt for a complete
    // download.
    EXPECT_THROW(folders.transport().downloadTree(QString(), 0, recorded.reporter(), recorded.collector()),
                 SystemError);
    EXPECT_EQ(folders.localContent(QStringLiteral("docs")), QByteArray("a local file"));
    // The local file is neither removed nor moved to a backup to make room for the folder.
    EXPECT_EQ(folders.localEntries(), QStringList{QStringLiteral("docs")});
    EXPECT_TRUE(recorded.installed.isEmpty());
}
