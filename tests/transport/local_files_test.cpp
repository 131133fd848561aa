// The local-file steps of downloads and replacements: installing a finished
// download without ever replacing what stands at its place (also where hard
// links fail), the backup copy, the swap, and finding a local name that is
// canonically equivalent to the server's.

#include "TransportTestSupport.h"
#include "UnprivilegedChild.h"

#include "model/Errors.h"
#include "model/Profile.h"
#include "transport/LocalFiles.h"
#include "transport/LocalNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane;
namespace localfiles = corvane::localfiles;

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Creates the missing parent folders first (section 0 to -2 is the path without its last piece),
// then truncates or creates the file. The mode is set by chmod rather than left to creation,
// because the umask would cut bits from it. A failed ASSERT leaves this helper but not the calling
// test, which goes on with the failure recorded.
void write(const QString &path, const QByteArray &content, mode_t mode = 0644)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
    file.close();
    ASSERT_EQ(::chmod(encoded(path).constData(), mode), 0);
}

// The marker keeps a file that can't be opened apart from an empty one, so a comparison with
// expected content fails with a telling value.
QByteArray content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Uses lstat, so a symbolic link is reported as itself and a dangling one still has a status. On
// failure the test is marked failed and a zeroed struct comes back.
struct stat statusOf(const QString &path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(encoded(path).constData(), &status), 0) << path.toStdString();
    return status;
}

class LocalFiles : public ::testing::Test {
protected:
    // Resolved to the canonical path, so that a temporary folder reached through a link adds no
    // link of its own to the paths under test.
    QString root() const { return QFileInfo(m_dir.path()).canonicalFilePath(); }
    QString path(const QString &name) const { return root() + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LocalFiles, InstallLinksANewFileAndNeverReplacesAnExistingItem)
{
    write(path("a.part"), "downloaded");
    EXPECT_EQ(localfiles::installWithoutReplacing(path("a.part"), path("a.txt")), localfiles::Install::installed);
    EXPECT_EQ(content(path("a.txt")), QByteArray("downloaded"));
    // The same inode under both names proves a link rather than a copy. It also shows that the
    // part file is still there after a successful install by this route.
    EXPECT_EQ(statusOf(path("a.txt")).st_ino, statusOf(path("a.part")).st_ino) << "a hard link";

    // A file, a folder and a dangling link each stand their ground.
    write(path("b.part"), "downloaded");
    write(path("file.txt"), "local work");
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    // The target is relative to the link's own folder, where nothing has that name. A check that
    // follows links would call the place free, so the refusal below has to come from looking at
    // the name itself.
    ASSERT_EQ(::symlink("nowhere", encoded(path("dangling")).constData()), 0);
    for (const QString &target : {QStringLiteral("file.txt"), QStringLiteral("folder"), QStringLiteral("dangling")}) {
        EXPECT_EQ(localfiles::installWithoutReplacing(path("b.part"), path(target)), localfiles::Install::itemExists)
            << target.toStdString();
    }
    EXPECT_EQ(content(path("file.txt")), QByteArray("local work"));
    EXPECT_TRUE(S_ISDIR(statusOf(path("folder")).st_mode));
    EXPECT_TRUE(S_ISLNK(statusOf(path("dangling")).st_mode));
    EXPECT_EQ(content(path("b.part")), QByteArray("downloaded"));

    // A missing folder on the way is an error of its own.
    EXPECT_THROW(localfiles::installWithoutReplacing(path("b.part"), path("missing/b.txt")), SystemError);
}

// Where link(2) refuses (vfat, some FUSE mounts answer EPERM), the file is
// renamed into place with RENAME_NOREPLACE, which never replaces either.
// The kernel's protected-hardlinks rule gives the same EPERM for a file the
// caller does not own, so an unprivileged child sees that answer here.
TEST_F(LocalFiles, InstallWithoutHardLinksRenamesButStillNeverReplaces)
{
    QFile setting(QStringLiteral("/proc/sys/fs/protected_hardlinks"));
    // Root is needed to own the part files and to give the folder away below. Without the kernel
    // setting, link(2) could succeed and the rename path would not be exercised.
    if (::geteuid() != 0 || !setting.open(QIODevice::ReadOnly) || setting.readAll().trimmed() != "1")
        GTEST_SKIP() << "needs root and fs.protected_hardlinks = 1 to make link(2) refuse";

    // QTemporaryDir makes its folder accessible to its owner alone, so the child could not reach
    // anything below it without this.
    ASSERT_EQ(::chmod(encoded(m_dir.path()).constData(), 0755), 0);
    const QString shared = path("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    // Renaming needs write access to the folder, not ownership of the file. Handing over the
    // folder lets the child rename root's files although it may not link them.
    ASSERT_EQ(::chown(encoded(shared).constData(), test::kNobody, test::kNobody), 0);
    // Owned by root and unreadable to the child: link(2) answers EPERM.
    write(shared + "/new.part", "downloaded", 0600);
    write(shared + "/kept.part", "downloaded", 0600);
    write(shared + "/kept.txt", "local work", 0644);

    std::optional<QByteArray> report;
    // The child's findings come back as bytes in report, and the expectations are checked here in
    // the parent. No value means that link(2) did not answer EPERM, which becomes a skip further
    // down rather than a failure.
    ASSERT_NO_FATAL_FAILURE(test::runAsNobody(
        [&shared]() -> std::optional<QByteArray> {
            // Tries a plain link first under a spare name. Success, or an error other than EPERM,
            // means the fallback would not be what the next calls test.
            if (::link(encoded(shared + "/new.part").constData(), encoded(shared + "/probe").constData()) == 0
                || errno != EPERM)
                return std::nullopt;
            try {
                const auto result = [](localfiles::Install install) {
                    return install == localfiles::Install::installed ? QByteArray("installed") : QByteArray("exists");
                };
                return result(localfiles::installWithoutReplacing(shared + "/new.part", shared + "/new.txt")) + ' '
                    + result(localfiles::installWithoutReplacing(shared + "/kept.part", shared + "/kept.txt"));
            } catch (const std::exception &error) {
                return QByteArray("error: ") + error.what();
            }
        },
        report));
    if (!report)
        GTEST_SKIP() << "link(2) does not refuse for an unprivileged user here";

    // The first word is for new.part going to a free name, the second for kept.part meeting
    // kept.txt. An exception in the child would show here as "error: " and its text.
    EXPECT_EQ(QString::fromUtf8(*report), QStringLiteral("installed exists"));
    EXPECT_EQ(content(shared + "/new.txt"), QByteArray("downloaded"));
    // Unlike the hard-link route, where a.part remained beside a.txt, the source name is gone.
    // Callers therefore can't count on the part file being there, or being gone, after a
    // successful install.
    EXPECT_FALSE(QFileInfo::exists(shared + "/new.part")) << "renamed, not linked";
    EXPECT_EQ(content(shared + "/kept.txt"), QByteArray("local work"));
    EXPECT_EQ(content(shared + "/kept.part"), QByteArray("downloaded")) << "left for its owner to remove";
}

TEST_F(LocalFiles, CopyKeepsModeAndDateAndNeverOverwrites)
{
    write(path("page.html"), "old local copy", 0640);
    // Index 0 is the access time and index 1 the modification time. The quarter second in the
    // latter catches a copy that carries over whole seconds only.
    const struct timespec times[2] = {{1'600'000'000, 0}, {1'600'000'000, 250'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, encoded(path("page.html")).constData(), times, 0), 0);

    localfiles::copyFile(path("page.html"), path("backup.html"));
    EXPECT_EQ(content(path("backup.html")), QByteArray("old local copy"));
    const struct stat copy = statusOf(path("backup.html"));
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(copy.st_mode & 07777, mode_t(0640));
    EXPECT_EQ(copy.st_mtim.tv_sec, 1'600'000'000);
    EXPECT_EQ(copy.st_mtim.tv_nsec, 250'000'000);
    // A hard link would pass the checks of content, mode and date too, but it would change along
    // with the original and be worthless as a backup.
    EXPECT_NE(copy.st_ino, statusOf(path("page.html")).st_ino);

    write(path("taken.html"), "someone else's");
    EXPECT_THROW(localfiles::copyFile(path("page.html"), path("taken.html")), SystemError);
    EXPECT_EQ(content(path("taken.html")), QByteArray("someone else's"));

    // A link is never followed, and a folder is no file to copy.
    ASSERT_EQ(::symlink(encoded(path("page.html")).constData(), encoded(path("link.html")).constData()), 0);
    // The link points to a readable regular file that was copied without trouble above, so the
    // refusal can only be about the link.
    EXPECT_THROW(localfiles::copyFile(path("link.html"), path("from-link.html")), SystemError);
    EXPECT_FALSE(QFileInfo::exists(path("from-link.html")));
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    EXPECT_THROW(localfiles::copyFile(path("folder"), path("from-folder")), SystemError);
    EXPECT_FALSE(QFileInfo::exists(path("from-folder"))) << "no half-made copy stays";
}

TEST_F(LocalFiles, ReplaceSwapsInTheNewContentWithTheOldPermissions)
{
    write(path("page.html"), "local", 0640);
    // Mode and content differ between the two files, so each result below shows which one it came
    // from: the content and date 1'700'000'000 come from the part file, the mode 0640 from the
    // page it replaces, not the part file's 0600.
    write(path(".corvane-1.part"), "server copy", 0600);
    const struct timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, encoded(path(".corvane-1.part")).constData(), times, 0), 0);

    localfiles::replaceItem(path(".corvane-1.part"), path("page.html"));
    EXPECT_EQ(content(path("page.html")), QByteArray("server copy"));
    EXPECT_EQ(statusOf(path("page.html")).st_mode & 07777, mode_t(0640));
    EXPECT_EQ(statusOf(path("page.html")).st_mtim.tv_sec, 1'700'000'000) << "the server's date stays";
    EXPECT_FALSE(QFileInfo::exists(path(".corvane-1.part")));

    // A target that vanished is an error, and the download stays for its owner.
    write(path(".corvane-2.part"), "server copy");
    // Replacing needs something to replace. A free name must not be filled here, since the item
    // may have been removed locally in the meantime; filling free names is what
    // installWithoutReplacing does.
    EXPECT_THROW(localfiles::replaceItem(path(".corvane-2.part"), path("gone.html")), SystemError);
    EXPECT_FALSE(QFileInfo::exists(path("gone.html")));
}

TEST_F(LocalFiles, PartFileNameIsHiddenAndGoesOnEveryWayOut)
{
    // Declared outside both scopes, because the path has to be checked after the PartFile that
    // supplied it has been destroyed.
    QString name;
    {
        const localfiles::PartFile part(root());
        name = part.path();
        write(name, "half a download");
    }
    // The leading slash and the dot pin the start of the last path component, which makes the file
    // hidden. The rest is a UUID in upper-case hex digits, the form by which
    // removeAbandonedPartFiles later tells these files from others.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                    R"(/\.corvane-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.part$)"))
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(name));
    // The exception is caught within the test because the stack is sure to be unwound, and the
    // destructor run, only when a handler exists.
    try {
        const localfiles::PartFile part(root());
        name = part.path();
        write(name, "half a download");
        throw SyncError::message(QStringLiteral("failed"));
    } catch (const SyncError &) {
    }
    EXPECT_FALSE(QFileInfo::exists(name));
}

TEST_F(LocalFiles, AbandonedPartFilesGoAndNothingElseIsTouched)
{
    // Gives a name of the form PartFile uses, but with no PartFile object behind it, which is the
    // state a killed process leaves.
    const auto partName = [] {
        return QStringLiteral(".corvane-") + uuidText(QUuid::createUuid()) + QStringLiteral(".part");
    };
    QTemporaryDir outsideDir;
    const QString outside = QFileInfo(outsideDir.path()).canonicalFilePath();
    // The file outside carries a name that would qualify for removal. It survives only if the
    // clean-up follows neither the link to the file nor the link to its folder.
    const QString outsidePart = outside + QLatin1Char('/') + partName();
    write(outsidePart, "behind a link");

    // What a killed process left, at the top and deep down.
    const QStringList abandoned = {partName(), QStringLiteral("a/b/c/") + partName()};
    for (const QString &name : abandoned)
        write(path(name), "half a download");
    // What must stay.
    const localfiles::PartFile live(path(QStringLiteral("a")));
    write(live.path(), "a download under way");
    // Cuts the root and the slash after it, so the live file can be checked in the same loop as
    // the relative names. This relies on the path starting with exactly what root() returns.
    const QString livePart = live.path().mid(root().size() + 1);
    const QString partFolder = QStringLiteral("a/") + partName();
    write(path(partFolder + QStringLiteral("/inside.txt")), "in a folder that has a part file's name");
    // The link's own name qualifies as well, so it is its type that keeps it, just as the folder
    // above is kept for being a folder.
    const QString partLink = partName();
    ASSERT_EQ(::symlink(encoded(outsidePart).constData(), encoded(path(partLink)).constData()), 0);
    ASSERT_EQ(::symlink(encoded(outside).constData(), encoded(path(QStringLiteral("linked"))).constData()), 0);
    // Near misses, each off in one respect: no prefix, a user's file inside a folder with the
    // prefix, no UUID, something before the name, lower case, something after it.
    const QStringList others = {QStringLiteral("notes.part"), QStringLiteral(".corvane-backups/x/page.html"),
                                QStringLiteral(".corvane-not-a-uuid.part"),
                                QStringLiteral("x") + partName(),
                                partName().toLower(),
                                partName() + QStringLiteral("~")};
    for (const QString &name : others)
        write(path(name), "the user's");

    // Given with a trailing slash, while the second call below has none; both spellings must work.
    localfiles::removeAbandonedPartFiles(root() + QLatin1Char('/'));

    for (const QString &name : abandoned)
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    for (const QString &name : others + QStringList{livePart, partFolder + QStringLiteral("/inside.txt")})
        EXPECT_TRUE(QFileInfo::exists(path(name))) << name.toStdString();
    // Asks about the link itself, since QFileInfo::exists would follow it and answer for the file
    // outside.
    EXPECT_TRUE(QFileInfo(path(partLink)).isSymLink());
    EXPECT_EQ(content(outsidePart), QByteArray("behind a link"));

    // A local folder that is a link is not entered at all.
    const QString linkedRoot = path(QStringLiteral("linked"));
    localfiles::removeAbandonedPartFiles(linkedRoot);
    EXPECT_EQ(content(outsidePart), QByteArray("behind a link"));
}

TEST_F(LocalFiles, EquivalentLocalPathFindsTheLocalSpelling)
{
    // Both strings show the same text: the first holds é as one code point, the second as e
    // followed by a combining acute accent. They are different file names on a file system that
    // compares bytes, so both can stand in one folder.
    const QString nfc = QStringLiteral("caf\u00e9");
    const QString nfd = QStringLiteral("cafe\u0301");
    write(path(nfd + "/r\u00e9sum\u00e9.txt"), "x"); // folder decomposed, file precomposed
    write(path("plain.txt"), "x");
    write(path(nfd + ".txt"), "x");
    write(path(nfc + ".txt"), "x"); // both spellings: the exact one wins

    // Each component is matched in turn within the folder found so far. Asked for the precomposed
    // folder and a decomposed file name, the first step finds the decomposed folder and the second
    // the precomposed file, so the answer mixes spellings. Where both spellings of café.txt exist,
    // the asked one is returned as it is.
    const struct {
        QString asked;
        QString found;
    } cases[] = {
        {nfc + QStringLiteral("/r\u00e9sum\u00e9.txt"), nfd + QStringLiteral("/r\u00e9sum\u00e9.txt")},
        {nfc + QStringLiteral("/re\u0301sume\u0301.txt"), nfd + QStringLiteral("/r\u00e9sum\u00e9.txt")},
        {nfd + QStringLiteral("/r\u00e9sum\u00e9.txt"), nfd + QStringLiteral("/r\u00e9sum\u00e9.txt")},
        {QStringLiteral("plain.txt"), QStringLiteral("plain.txt")},
        {nfc + QStringLiteral(".txt"), nfc + QStringLiteral(".txt")},
        {nfd + QStringLiteral(".txt"), nfd + QStringLiteral(".txt")},
        // What does not exist keeps the asked spelling from there on.
        {nfc + QStringLiteral("/new/") + nfc, nfd + QStringLiteral("/new/") + nfc},
        {QStringLiteral("missing/") + nfc + QStringLiteral(".txt"), QStringLiteral("missing/") + nfc + QStringLiteral(".txt")},
        // Nothing below a file is looked up.
        {QStringLiteral("plain.txt/") + nfc, QStringLiteral("plain.txt/") + nfc},
    };
    for (const auto &c : cases)
        EXPECT_EQ(localfiles::equivalentLocalPath(root(), c.asked), c.found) << c.asked.toStdString();
}

// A folder's names are read once and then followed: names that appear, go
// or move after the first lookup are seen without the folder being read
// again, as are those of a folder that is itself replaced.
TEST_F(LocalFiles, LocalNamesFollowTheFolderAfterTheFirstRead)
{
    const QString nfc = QStringLiteral("caf\u00e9.txt");
    const QString nfd = QStringLiteral("cafe\u0301.txt");
    // The Kelvin sign decomposes canonically to the plain letter K. An asked name in pure ASCII
    // can therefore still match a local name spelled otherwise, and no shortcut for ASCII names
    // may skip the lookup.
    const QString kelvin = QStringLiteral("\u212a.txt"); // canonically "K.txt"
    write(path("site/plain.txt"), "x");
    localfiles::LocalNames names(path("site"));

    EXPECT_EQ(names.spelling(QStringLiteral("plain.txt")), QStringLiteral("plain.txt"));
    EXPECT_TRUE(names.spelling(nfc).isNull()); // the folder is read here
    write(path("site/" + nfd), "x");
    EXPECT_EQ(names.spelling(nfc), nfd);
    EXPECT_EQ(names.spelling(nfd), nfd);
    write(path("site/" + kelvin), "x");
    EXPECT_EQ(names.spelling(QStringLiteral("K.txt")), kelvin);

    ASSERT_EQ(::rename(encoded(path("site/" + nfd)).constData(), encoded(path("site/other.txt")).constData()), 0);
    // A null string means that no equivalent name exists. Had the old entry been kept after the
    // rename, the caller would be sent to a file that is gone.
    EXPECT_TRUE(names.spelling(nfc).isNull());
    ASSERT_EQ(::rename(encoded(path("site/other.txt")).constData(), encoded(path("site/" + nfd)).constData()), 0);
    EXPECT_EQ(names.spelling(nfc), nfd);
    ASSERT_TRUE(QFile::remove(path("site/" + nfd)));
    EXPECT_TRUE(names.spelling(nfc).isNull());

    // The folder swapped for another one under the same name.
    ASSERT_EQ(::rename(encoded(path("site")).constData(), encoded(path("old-site")).constData()), 0);
    // write() makes a new folder under the old path, while the folder read first lives on as
    // old-site. Names must now come from the new one.
    write(path("site/" + nfd), "x");
    EXPECT_EQ(names.spelling(nfc), nfd);
    // The Kelvin name exists in old-site alone, so an answer here would show that names of the
    // former folder were carried over.
    EXPECT_TRUE(names.spelling(QStringLiteral("K.txt")).isNull());
}
