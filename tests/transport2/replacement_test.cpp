// Replacing a local file with its server copy: the refusals that keep a
// local edit made while the server copy is fetched, the one-second
// tolerance for server dates, and what a replacement leaves behind.

#include "LiveFixture.h"
#include "TestSupport.h"

#include "model/Errors.h"
#include "model/Scan.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Whole seconds, so the date left by a replacement can be compared exactly as a double. The tests
// date local copies 100 seconds earlier, which makes the server copy the newer one.
constexpr double kServerDate = 1'700'000'000;

// The message of the SyncError that body raises.
template <typename Body>
QString refusalOf(Body &&body)
{
    try {
        body();
    } catch (const SyncError &error) {
        return error.text();
    } catch (const std::exception &error) {
        // Another standard exception becomes text that matches no expected refusal, so the
        // caller's comparison fails and shows what was raised.
        return QStringLiteral("unexpected: ") + debugDescription(error);
    }
    // A body that returns normally also yields text, so a missing refusal shows up as a mismatch.
    return QStringLiteral("no error");
}

// Every file below the local backup folder.
QStringList backups(const LiveFolders &folders)
{
    QStringList files;
    // Without the Hidden flag, saved files whose names start with a dot would be left out. A
    // backup folder that does not exist gives an empty list, so callers can count before the first
    // replacement.
    QDirIterator item(folders.local(QStringLiteral(".corvane-backups")), QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (item.hasNext())
        files.append(item.next());
    return files;
}

} // namespace

TEST(ReplaceLocal, LocalEditDuringTheDownloadIsKept)
{
    const LiveFolders folders(QStringLiteral("replace-edited"));
    ASSERT_TRUE(folders.ready());
    // 4 MiB gives the edit below time to land before the transfer ends.
    folders.putOnServer(QStringLiteral("page.html"), QByteArray(4 * 1024 * 1024, 's'), kServerDate);
    folders.putLocally(QStringLiteral("page.html"), "compared local copy", kServerDate - 100);
    const FTPTransport ftp = folders.transport();
    const QList<RemoteChange> changes = ftp.newerRemoteFiles(scan(folders.profile()), {}, [](const QString &) {});
    ASSERT_EQ(changes.size(), 1);

    QString refusal;
    {
        // The edit is tied to the appearance of the partial download, so it falls inside
        // replaceLocal, after the comparison has recorded the older local copy.
        const OnCreate edit(folders.local(), isPartFile, [&] {
            QFile file(folders.local(QStringLiteral("page.html")));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write("edited while the server copy downloads");
        });
        refusal = refusalOf([&] { ftp.replaceLocal(changes.first()); });
        // Shows that the edit really ran, so a wrong refusal can be told from a hook that was
        // never triggered.
        EXPECT_TRUE(edit.fired());
    }
    EXPECT_EQ(refusal, QStringLiteral("page.html was edited locally while downloading. The local edit was kept; check again."));
    EXPECT_EQ(folders.localContent(QStringLiteral("page.html")), QByteArray("edited while the server copy downloads"));
    EXPECT_EQ(folders.localEntries(), QStringList{QStringLiteral("page.html")}) << "no backup and no hidden download";
}

TEST(ReplaceLocal, ServerDatesWithinLessThanASecondAreTheSame)
{
    // The tolerance excludes its limit and works in both directions: half a second either way is
    // replaced, a full second either way is refused.
    const struct {
        double shift; // compared date minus the server's
        bool replaced;
    } cases[] = {{0.5, true}, {-0.5, true}, {1.0, false}, {-1.0, false}};

    const LiveFolders folders(QStringLiteral("replace-tolerance"));
    ASSERT_TRUE(folders.ready());
    folders.putOnServer(QStringLiteral("a.txt"), "server copy", kServerDate);
    const FTPTransport ftp = folders.transport();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shift);
        // An accepted pass leaves the server copy here, so each pass writes the older local copy
        // again.
        folders.putLocally(QStringLiteral("a.txt"), "local copy", kServerDate - 100);
        // The fingerprint is read after that rewrite, so only the server date can cause a refusal.
        // The compared date counts from the reference date, hence the subtraction; a shift of 0.5
        // puts it half a second after the server's.
        const RemoteChange change{QStringLiteral("a.txt"), Fingerprint::read(folders.local(QStringLiteral("a.txt"))),
                                  kServerDate - kReferenceDateOffset + c.shift, false};
        // All passes share one folder and backups pile up, so each pass checks the difference, not
        // a total.
        const qsizetype backupsBefore = backups(folders).size();
        if (c.replaced) {
            const Fingerprint replaced = ftp.replaceLocal(change);
            EXPECT_EQ(folders.localContent(QStringLiteral("a.txt")), QByteArray("server copy"));
            EXPECT_EQ(replaced, Fingerprint::read(folders.local(QStringLiteral("a.txt"))));
            // The new file takes the server's own date, not the shifted one from the comparison.
            EXPECT_EQ(replaced.modified, kServerDate);
            EXPECT_EQ(backups(folders).size(), backupsBefore + 1) << "each replacement has a backup folder of its own";
        } else {
            EXPECT_EQ(refusalOf([&] { ftp.replaceLocal(change); }),
                      QStringLiteral("a.txt changed on the server after the comparison. Check again for the latest version."));
            EXPECT_EQ(folders.localContent(QStringLiteral("a.txt")), QByteArray("local copy"));
            EXPECT_EQ(backups(folders).size(), backupsBefore);
        }
        EXPECT_EQ(folders.localEntries().filter(QStringLiteral(".part")), QStringList());
    }
}

TEST(ReplaceLocal, ReviewOfACanonicallyEquivalentLocalName)
{
    const LiveFolders folders(QStringLiteral("replace-equivalent"));
    ASSERT_TRUE(folders.ready());
    // The same visible name in two spellings: here é is one code point, below it is e followed by
    // a combining accent. As QStrings they differ, with 10 and 12 code units.
    const QString composed = QStringLiteral("r\u00e9sum\u00e9.txt");
    const QString decomposed = QStringLiteral("re\u0301sume\u0301.txt");
    folders.putOnServer(composed, "server copy", kServerDate);
    folders.putLocally(decomposed, "local copy", kServerDate - 100);
    const FTPTransport ftp = folders.transport();

    const Baseline local = scan(folders.profile());
    const QList<RemoteChange> changes = ftp.newerRemoteFiles(local, {}, [](const QString &) {});
    // A single change shows that the two spellings were paired as one file.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes.first().bothChanged);
    const Fingerprint replaced = ftp.replaceLocal(changes.first());

    // QString equality does not normalize, so this fails if the replacement creates the composed
    // name or renames the local file.
    EXPECT_EQ(folders.localEntries(), (QStringList{QStringLiteral(".corvane-backups"), decomposed}));
    EXPECT_EQ(folders.localContent(decomposed), QByteArray("server copy"));
    EXPECT_EQ(replaced, Fingerprint::read(folders.local(decomposed)));
    const QStringList saved = backups(folders);
    ASSERT_EQ(saved.size(), 1);
    // The backup keeps the local spelling too.
    EXPECT_TRUE(saved.first().endsWith(QLatin1Char('/') + decomposed));
}

TEST(ReplaceLocal, StoppedDuringTheDownloadLeavesTheTargetAndNoHiddenFile)
{
    const LiveFolders folders(QStringLiteral("replace-stopped"));
    ASSERT_TRUE(folders.ready());
    // Eight times the size used in the edit test, so the cancellation arrives while data is still
    // being transferred.
    folders.putOnServer(QStringLiteral("page.html"), QByteArray(32 * 1024 * 1024, 's'), kServerDate);
    folders.putLocally(QStringLiteral("page.html"), "compared local copy", kServerDate - 100);
    const FTPTransport ftp = folders.transport();
    const QList<RemoteChange> changes = ftp.newerRemoteFiles(scan(folders.profile()), {}, [](const QString &) {});
    ASSERT_EQ(changes.size(), 1);
    {
        const OnCreate stop(folders.local(), isPartFile, [&] { ftp.control()->cancel(); });
        // Checked by type rather than through refusalOf, which would turn the exception into text.
        EXPECT_THROW(ftp.replaceLocal(changes.first()), CancellationError);
        EXPECT_TRUE(stop.fired());
    }
    EXPECT_EQ(folders.localContent(QStringLiteral("page.html")), QByteArray("compared local copy"));
    EXPECT_EQ(folders.localEntries(), QStringList{QStringLiteral("page.html")}) << "no backup and no hidden download";
}
