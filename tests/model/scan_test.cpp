/*
 * Runs the folder scan against real temporary trees and checks the map of paths and fingerprints
 * it returns, or the type and exact text of the error it raises. The fixture supplies a profile
 * that points at a fresh folder, plus a second folder beyond it to serve as link target or
 * destination for moves. A test lays out files, adjusts the profile where needed, scans, and
 * compares the keys as an ordered list. Tests about a tree that changes mid-scan install a hook,
 * which the scan calls with the relative path of a subfolder it is about to enter. Such hooks
 * capture nothing, so their state lives in static or namespace variables that must be set before
 * the scan starts.
 */
#include "model/Errors.h"
#include "model/Scan.h"
#include "model/ScanTestHook.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "UnprivilegedChild.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane;
using test::makeFolders;
using test::makeLink;
using test::writeFile;

namespace {

// Keeps the map's own order, so comparing the returned list with an expected one checks the order
// of the scan result as well as its content.
QStringList keys(const Baseline &baseline)
{
    QStringList result;
    for (const auto &[path, fingerprint] : baseline)
        result.append(path.text());
    return result;
}

// Returns a temporary: constData() on it is valid only until the end of the full expression, so a
// path needed for several calls has to be kept in a variable first.
QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Runs a scan and returns the text of the error it raised, or "" when it succeeded.
template <typename Error>
QString scanError(const Profile &profile)
{
    // Only the requested type is caught. An error of another type escapes and GoogleTest fails the
    // test, so each use checks the type along with the text.
    try {
        scan(profile);
    } catch (const Error &error) {
        return error.localizedDescription();
    }
    return QString();
}

// Installs a scan hook for the life of the value.
class HookGuard {
public:
    // The hook is one global setting, and the destructor clears it rather than restoring an
    // earlier one. Two guards must therefore not overlap. Clearing it in a destructor also covers
    // a test that leaves early through an ASSERT or an exception.
    explicit HookGuard(testhooks::ScanFolderHook hook) { testhooks::setScanFolderHook(hook); }
    ~HookGuard() { testhooks::setScanFolderHook(nullptr); }
};

// GoogleTest builds a new fixture for each test, so changes to the profile or the folders do not
// carry over from one test to the next.
class ScanTest : public ::testing::Test {
protected:
    ScanTest()
    {
        profile.localFolder = root.path();
    }

    test::TempFolder root;
    test::TempFolder outside;
    Profile profile;
};

TEST_F(ScanTest, EmptyFolderGivesNothing)
{
    EXPECT_TRUE(scan(profile).empty());
}

TEST_F(ScanTest, ListsEveryTakingPartRegularFile)
{
    writeFile(root / "index.html", "<html>");
    writeFile(root / "a/b.txt", "hello");
    writeFile(root / ".htaccess");
    writeFile(root / "assets/.well-known/file");
    writeFile(root / "Tool.app/Contents/Info.plist");
    // A folder without files leaves no trace in the result, because only files become keys.
    makeFolders(root / "empty");
    // Excluded by the default patterns, with everything below them.
    writeFile(root / ".git/config");
    writeFile(root / "web/node_modules/pkg/index.js");
    writeFile(root / "site/.DS_Store");
    writeFile(root / "notes.txt~");
    // Always excluded: the application's own items and editor locks.
    writeFile(root / ".corvane-backups/6B7A/index.html");
    writeFile(root / "a/.corvane-1234.part");
    writeFile(root / ".~lock.doc#");
    // The tab keeps this one out: an otherwise ordinary name with a control character in it is not
    // listed.
    writeFile(root / "bad\tname.txt");
    // Neither followed nor listed.
    writeFile(outside / "secret.txt");
    makeLink(outside.path(), root / "folder-link");
    makeLink(outside / "secret.txt", root / "file-link");
    makeLink(root / "index.html", root / "inner-link");
    makeLink(root / "missing", root / "dangling");
    // Opening a pipe for reading can block until a writer appears, so a scan that treated this as
    // a file could hang instead of merely listing one path too many.
    ASSERT_EQ(::mkfifo(encoded(root / "pipe").constData(), 0600), 0);

    const Baseline result = scan(profile);
    // The order is by character: "." comes before "T", capitals before small letters, and
    // "a/b.txt" before "assets/..." because "/" sorts below "s".
    EXPECT_EQ(keys(result), (QStringList{".htaccess", "Tool.app/Contents/Info.plist", "a/b.txt",
                                         "assets/.well-known/file", "index.html"}));

    struct stat info {};
    ASSERT_EQ(::lstat(encoded(root / "a/b.txt").constData(), &info), 0);
    const Fingerprint &fingerprint = result.at("a/b.txt");
    EXPECT_EQ(fingerprint.size, 5);
    EXPECT_EQ(fingerprint.inode, uint64_t(info.st_ino));
    // Exact equality holds only if both sides round alike, so the expectation repeats the seconds
    // plus nanoseconds * 1e-9 arithmetic. At present-day times a double moves in steps of about
    // 0.24 microseconds.
    EXPECT_EQ(fingerprint.modified, double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) * 1e-9);
    EXPECT_EQ(fingerprint, Fingerprint::read(root / "a/b.txt"));
}

// The walk visits each folder's items in the order of their paths, and the
// result is in path order however the names sort against "/". A scan told
// of an earlier one finds the same and shares the text of the paths it knows.
TEST_F(ScanTest, ResultIsInPathOrderAndSharesKnownPaths)
{
    const QString nfc = QStringLiteral("caf\u00e9");
    const QString nfd = QStringLiteral("cafe\u0301");
    // Space, "-" and "." sort below "/", while "0" sorts above it. "a-b" and "a.txt" thus belong
    // before "a/x", and "a0/z" after it, although the bare name "a" sorts before all of them. The
    // two spellings of the accented name do not clash, since one is a folder and the other only
    // begins a longer file name.
    const QStringList files = {"a-b", "a/x", "a.txt", "a b/y", "a/b/c", "ab", "A", "a0/z",
                               nfd + "/one.txt", nfd + "/two.txt", nfc + "-x.txt", "\u00f1.txt", "z/" + nfd + ".txt"};
    for (const QString &file : files)
        writeFile(root / file);

    const Baseline first = scan(profile);
    // The map does the sorting, so the list above can be in any order and PathMap's own ordering
    // is the reference.
    PathMap<Fingerprint> expected;
    for (const QString &file : files)
        expected.emplace(file, Fingerprint::read(root / file));
    QStringList expectedKeys;
    for (const auto &[path, fingerprint] : expected)
        expectedKeys.append(path.key());
    QStringList foundKeys;
    for (const auto &[path, fingerprint] : first)
        foundKeys.append(path.key());
    EXPECT_EQ(foundKeys, expectedKeys);

    // Changes since: a file gone, one added, one rewritten.
    ASSERT_EQ(::unlink(encoded(root / "ab").constData()), 0);
    writeFile(root / "a/new.txt");
    writeFile(root / "a.txt", "longer content");
    const Baseline again = scan(profile, first);
    // Passing the earlier result must not alter the outcome, so a scan without it has to give an
    // equal map.
    EXPECT_EQ(again, scan(profile));
    EXPECT_EQ(keys(again).count(QStringLiteral("a/new.txt")), 1);
    EXPECT_EQ(again.count(QStringLiteral("ab")), 0u);
    EXPECT_EQ(again.at(QStringLiteral("a.txt")).size, 14);
    for (const QString &file : {QStringLiteral("a/x"), QStringLiteral("a.txt"), nfd + "/one.txt"}) {
        SCOPED_TRACE(file.toStdString());
        // Compares addresses, not characters: equal pointers mean both strings share one buffer,
        // while a plain comparison would also accept a copy. "a.txt" is among them although its
        // content changed, since sharing depends on the path and not on the fingerprint.
        EXPECT_EQ(again.find(file)->first.text().constData(), first.find(file)->first.text().constData());
    }
}

TEST_F(ScanTest, NamesThatAreNotUtf8TakeNoPart)
{
    writeFile(root / "good.txt");
    // The byte 0xFF cannot occur in UTF-8. The name is put together as raw bytes and given to
    // fopen because a QString could not carry it unchanged.
    const QByteArray bad = encoded(root.path()) + "/bad-\xff.txt";
    FILE *file = std::fopen(bad.constData(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(keys(scan(profile)), QStringList{"good.txt"});
    // QTemporaryDir cannot remove a name it cannot spell.
    ::unlink(bad.constData());
}

TEST_F(ScanTest, NamesThatDifferOnlyInNormalFormAreAnErrorNamingFolderAndName)
{
    const QString composed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    // In the folder column "." stands for the scanned folder itself, and the message is then
    // expected to name it without a trailing "/.".
    const struct {
        const char *layout;
        QStringList files;
        QString exclusions;
        QString folder; // where the clash is; empty: no clash
    } cases[] = {
        {"two files", {"docs/" + composed, "docs/" + decomposed}, QString(), "docs"},
        {"a file and a folder", {composed, decomposed + "/menu.txt"}, QString(), "."},
        {"two folders", {"a/" + composed + "/1.txt", "a/" + decomposed + "/2.txt"}, QString(), "a"},
        {"one of them excluded", {composed, decomposed}, "cafe\u0301", QString()},
        {"in different folders", {"x/" + composed, "y/" + decomposed}, QString(), QString()},
    };
    for (const auto &c : cases) {
        // Each case gets its own folder, and both profile fields are set anew, so the exclusion of
        // the fourth case cannot hide a file in the fifth.
        const test::TempFolder local;
        for (const QString &file : c.files)
            writeFile(local / file);
        profile.localFolder = local.path();
        profile.exclusions = c.exclusions;
        const QString clash = c.folder == QLatin1String(".") ? local.path() : local / c.folder;
        if (c.folder.isEmpty()) {
            Baseline result;
            EXPECT_NO_THROW(result = scan(profile)) << c.layout;
            // With the exclusion, two files minus one leaves 1; in different folders both remain,
            // giving 2. The pattern must therefore match one spelling only, and an excluded item
            // does not count towards a clash.
            EXPECT_EQ(result.size(), size_t(c.files.size() - (c.exclusions.isEmpty() ? 0 : 1))) << c.layout;
            continue;
        }
        const QString message = scanError<SyncError>(profile);
        EXPECT_TRUE(message.startsWith(QStringLiteral("The folder \"%1\" holds two items named \"").arg(clash)))
            << c.layout << ": " << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("\" in different Unicode forms. Rename one of them.")))
            << c.layout << ": " << message.toStdString();
        // The message may use either spelling; the test does not fix which.
        EXPECT_TRUE(message.contains(composed) || message.contains(decomposed)) << c.layout;
    }
}

TEST_F(ScanTest, FolderReachedThroughALinkIsScannedAtItsTarget)
{
    writeFile(outside / "site/page.html");
    makeLink(outside / "site", root / "site-link");
    // A link is accepted as the scan's starting point, unlike links found inside the tree, and the
    // keys are relative to its target.
    profile.localFolder = root / "site-link";
    EXPECT_EQ(keys(scan(profile)), QStringList{"page.html"});
}

TEST_F(ScanTest, SelectionPrunesFoldersItDoesNotReach)
{
    // Static so that the hook can use it without a capture, and cleared because a static would
    // keep its entries if the test ran again in the same process.
    static QStringList entered;
    entered.clear();
    const HookGuard hook([](const QString &folder) { entered.append(folder); });

    writeFile(root / "site/a.html");
    writeFile(root / "site/sub/b.html");
    writeFile(root / "other/b.html");
    writeFile(root / "top.txt");
    writeFile(root / "deep/x/keep.txt");
    writeFile(root / "deep/x/drop.txt");
    writeFile(root / "deep/y/drop.txt");
    profile.syncSelection = DownloadSelection(PathMap<bool>{{"site", true}, {"deep/x/keep.txt", true}});

    EXPECT_EQ(keys(scan(profile)), (QStringList{"deep/x/keep.txt", "site/a.html", "site/sub/b.html"}));
    entered.sort();
    // "deep" and "deep/x" are entered only to reach the one selected file, while "deep/y" and
    // "other" are never opened. The starting folder is not reported to the hook. Sorting first
    // leaves the order of visits out of this check.
    EXPECT_EQ(entered, (QStringList{"deep", "deep/x", "site", "site/sub"}));

    // Without a sync selection the initial-download selection applies.
    profile.syncSelection.reset();
    profile.initialDownloadSelection = DownloadSelection(PathMap<bool>{{"other", true}});
    EXPECT_EQ(keys(scan(profile)), QStringList{"other/b.html"});
    // An empty selection differs from having none: it takes nothing, whereas a profile without
    // selections scans the whole folder.
    profile.initialDownloadSelection = DownloadSelection();
    EXPECT_TRUE(scan(profile).empty());
}

TEST_F(ScanTest, FingerprintTellsEditsAndReplacements)
{
    writeFile(root / "page.html", "aaaa");
    const QByteArray path = encoded(root / "page.html");
    const timespec first[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), first, 0), 0);
    const Fingerprint before = scan(profile).at("page.html");
    EXPECT_EQ(before.modified, 1700000000.0 + 123456789 * 1e-9);

    // Same size, new time.
    writeFile(root / "page.html", "bbbb");
    // One millisecond later than the first time, within the same second. This is well above the
    // rounding step of the double, so the difference survives, but whole seconds would miss it.
    // The time is set after writing because writing changes it.
    const timespec second[2] = {{0, UTIME_OMIT}, {1700000000, 124456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), second, 0), 0);
    const Fingerprint edited = scan(profile).at("page.html");
    EXPECT_EQ(edited.size, before.size);
    EXPECT_NE(edited, before);

    // Same size and time, a new file in its place.
    writeFile(root / "new.html", "cccc");
    ASSERT_EQ(::utimensat(AT_FDCWD, encoded(root / "new.html").constData(), second, 0), 0);
    // Both files exist until the rename, so their inode numbers must differ. Deleting the old file
    // first could let the file system reuse its number. The rename keeps the new file's inode and
    // modification time.
    ASSERT_EQ(::rename(encoded(root / "new.html").constData(), path.constData()), 0);
    const Fingerprint replaced = scan(profile).at("page.html");
    EXPECT_EQ(replaced.size, edited.size);
    EXPECT_EQ(replaced.modified, edited.modified);
    EXPECT_NE(replaced.inode, edited.inode);
}

// The two cases raise different types: a path that is not a folder gives a SyncError without the
// path, and a missing one a SystemError with the path and the system's reason.
TEST_F(ScanTest, UnusableLocalFolder)
{
    writeFile(root / "file");
    profile.localFolder = root / "file";
    EXPECT_EQ(scanError<SyncError>(profile), QStringLiteral("The local folder is unavailable or unreadable."));

    profile.localFolder = root / "missing";
    EXPECT_EQ(scanError<SystemError>(profile),
              QStringLiteral("Cannot open the local folder \"%1\": No such file or directory").arg(root / "missing"));
}

TEST_F(ScanTest, UnreadableSubfolderIsAnError)
{
    writeFile(root / "index.html");
    writeFile(root / "locked/inner.html");
    ASSERT_EQ(::chmod(encoded(root / "locked").constData(), 0), 0);
    // Let the temporary folder be removed afterwards, whoever runs the test.
    struct Unlock {
        QString path;
        ~Unlock() { ::chmod(encoded(path).constData(), 0700); }
    } const unlock{root / "locked"};
    const QString expected =
        QStringLiteral("Cannot read the folder \"%1\": Permission denied").arg(root / "locked");

    if (::geteuid() != 0) {
        EXPECT_EQ(scanError<SystemError>(profile), expected);
        return;
    }
    // Permission bits do not stop root: scan as an unprivileged user in a child.
    ASSERT_EQ(::chmod(encoded(root.path()).constData(), 0755), 0);
    // Remains empty if the child could not change user, which skips the test. The child has its
    // own memory, so its outcome has to come back as bytes.
    std::optional<QByteArray> report;
    ASSERT_NO_FATAL_FAILURE(test::runAsNobody(
        [this]() -> std::optional<QByteArray> {
            try {
                const Baseline result = scan(profile);
                // The "OK " prefix makes a scan that wrongly succeeded differ from the expected
                // error, and the failure output then shows what it listed.
                return "OK " + keys(result).join(',').toUtf8();
            } catch (const SystemError &error) {
                return error.localizedDescription().toUtf8();
            } catch (const std::exception &error) {
                return QByteArray("other: ") + error.what();
            }
        },
        report));
    if (!report)
        GTEST_SKIP() << "cannot switch to an unprivileged user here";
    EXPECT_EQ(QString::fromUtf8(*report), expected);
}

// The hooks below change the tree at one moment of the scan.
QString hookRoot;
// Each test that uses one of these variables assigns it before scanning, so no value left by an
// earlier test is relied on.
QString hookOutside;
bool hookReplaceWithFile = false;

// Throws so that a failed change to the tree cannot pass unnoticed while the scan goes on over an
// unchanged one. The leading "::" inside selects the C function instead of this overload.
void rename(const QString &from, const QString &to)
{
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
        throw std::runtime_error("rename failed");
}

TEST_F(ScanTest, FolderSwappedForALinkBeforeItIsEntered)
{
    writeFile(root / "a/inside.txt");
    writeFile(outside / "secret.txt");
    hookRoot = root.path();
    hookOutside = outside.path();
    const HookGuard hook([](const QString &folder) {
        // By now "a" has been listed as a folder. If the scan followed the link put in its place,
        // it would pick up secret.txt from the other folder.
        if (folder == QLatin1String("a")) {
            rename(hookRoot + "/a", hookRoot + "/a.old");
            makeLink(hookOutside, hookRoot + "/a");
        }
    });
    EXPECT_EQ(scanError<SyncError>(profile),
              QStringLiteral("A file moved outside the selected local folder while scanning."));
}

TEST_F(ScanTest, FolderRenamedInsideTheLocalFolderBeforeItIsEntered)
{
    // Renamed, or swapped for a file, between being listed and being opened:
    // the walk cannot tell where its content went.
    for (const bool replaceWithFile : {false, true}) {
        const test::TempFolder local;
        writeFile(local / "a/inside.txt");
        profile.localFolder = local.path();
        hookRoot = local.path();
        hookReplaceWithFile = replaceWithFile;
        const HookGuard hook([](const QString &folder) {
            if (folder == QLatin1String("a")) {
                rename(hookRoot + "/a", hookRoot + "/renamed");
                if (hookReplaceWithFile)
                    writeFile(hookRoot + "/a");
            }
        });
        // In one round "a" no longer exists, in the other it is a regular file; both must end in
        // the same error rather than in a result without inside.txt.
        EXPECT_EQ(scanError<SyncError>(profile),
                  QStringLiteral("A file moved outside the selected local folder while scanning."))
            << (replaceWithFile ? "replaced by a file" : "renamed");
    }
}

TEST_F(ScanTest, FolderMovedOutsideWhileItIsListed)
{
    writeFile(root / "a/b/inside.txt");
    hookRoot = root.path();
    hookOutside = outside.path();
    const HookGuard hook([](const QString &folder) {
        // While a is open, move it away and leave a link in its place.
        if (folder == QLatin1String("a/b")) {
            rename(hookRoot + "/a", hookOutside + "/a");
            makeLink(hookOutside + "/a", hookRoot + "/a");
        }
    });
    EXPECT_EQ(scanError<SyncError>(profile),
              QStringLiteral("A file moved outside the selected local folder while scanning."));
}

TEST(FingerprintTest, ReadDoesNotFollowALink)
{
    test::TempFolder folder;
    writeFile(folder / "target", "123456");
    makeLink(folder / "target", folder / "link");
    const Fingerprint target = Fingerprint::read(folder / "target");
    EXPECT_EQ(target.size, 6);
    const Fingerprint link = Fingerprint::read(folder / "link");
    EXPECT_NE(link.inode, target.inode);
    // The size of a symbolic link is the length in bytes of the path it stores, hence the UTF-8
    // size rather than the number of characters.
    EXPECT_EQ(link.size, (folder / "target").toUtf8().size());

    try {
        Fingerprint::read(folder / "missing");
        // Reached only when the read of a missing path returns normally, which would otherwise let
        // the test pass without checking the message.
        ADD_FAILURE() << "no error";
    } catch (const SystemError &error) {
        EXPECT_EQ(error.localizedDescription(),
                  QStringLiteral("Cannot read the attributes of \"%1\": No such file or directory").arg(folder / "missing"));
    }
}

} // namespace
