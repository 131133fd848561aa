// The server comparison against the fixture: the review list in the file
// manager's order under the C locale, and the folders it lists.

#include "LiveFixture.h"
#include "TestSupport.h"

#include "model/Scan.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace corvane;
using namespace corvane::testing;

namespace {

constexpr double kServerDate = 1'700'000'000;

QStringList pathsOf(const QList<RemoteChange> &changes)
{
    QStringList paths;
    for (const RemoteChange &change : changes)
        paths.append(change.path);
    return paths;
}

} // namespace

TEST(NewerRemoteFiles, ReviewListIsInFileManagerOrder)
{
    ASSERT_EQ(QLocale().language(), QLocale::C) << "the test runs with LANG=C.UTF-8";
    const LiveFolders folders(QStringLiteral("compare-order"));
    ASSERT_TRUE(folders.ready());
    const QStringList names{"File10.txt", "file2.txt", "Zeta.txt", "alpha/x.txt", "b.txt", "alpha.txt"};
    for (const QString &name : names) {
        folders.putOnServer(name, "server", kServerDate);
        // One hundred seconds older than the server copy, so each of the six files has a newer
        // version to offer.
        folders.putLocally(name, "local", kServerDate - 100);
    }
    Baseline baseline = scan(folders.profile());
    // With no baseline entry, nothing shows that the local b.txt is unchanged since the last sync,
    // so it must be the one change flagged as bothChanged.
    baseline.erase(RelativePath(QStringLiteral("b.txt")));

    const QList<RemoteChange> changes = folders.transport().newerRemoteFiles(baseline, {}, [](const QString &) {});

    // Case is ignored and digits compare as numbers, so file2 comes before File10 although "1"
    // sorts before "2". A plain sort would also put Zeta.txt ahead of the lower-case names.
    EXPECT_EQ(pathsOf(changes),
              (QStringList{"alpha.txt", "alpha/x.txt", "b.txt", "file2.txt", "File10.txt", "Zeta.txt"}));
    for (const RemoteChange &change : changes) {
        EXPECT_EQ(change.bothChanged, change.path == QLatin1String("b.txt")) << change.path.toStdString();
        // remoteDate counts from a reference date and not from 1970, hence the offset.
        EXPECT_EQ(change.remoteDate, kServerDate - kReferenceDateOffset);
    }
}

TEST(NewerRemoteFiles, ListsOnlyTheFoldersOnTheWayToSyncedFiles)
{
    const LiveFolders folders(QStringLiteral("compare-folders"));
    ASSERT_TRUE(folders.ready());
    for (const QString &name : {QStringLiteral("a/b/c.txt"), QStringLiteral("d.txt")}) {
        folders.putOnServer(name, "same", kServerDate);
        folders.putLocally(name, "same", kServerDate);
    }
    // Both server-only files are newer than the synced ones, so their dates alone would make them
    // changes. The folder x holds no synced file and is not even listed; a is listed for the sake
    // of a/b/c.txt, and its extra file is passed over.
    folders.putOnServer(QStringLiteral("x/y.txt"), "server only", kServerDate + 100);
    folders.putOnServer(QStringLiteral("a/server-only.txt"), "server only", kServerDate + 100);
    folders.makeServerFolder(QStringLiteral("a/b/deeper"));

    QStringList listed;
    const QList<RemoteChange> changes = folders.transport().newerRemoteFiles(
        scan(folders.profile()), {}, [&](const QString &folder) { listed.append(folder); });

    EXPECT_TRUE(changes.isEmpty());
    // The root is announced by its full remote path, the folders below it by their path relative
    // to the root.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("/site/compare-folders"), QStringLiteral("a"), QStringLiteral("a/b")}));
}
