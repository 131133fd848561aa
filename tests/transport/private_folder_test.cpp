// Private folders: the lock that tells a live process's folder from one a
// crash left behind, and the removal of the latter.

#include "TransportTestSupport.h"
#include "UnprivilegedChild.h"

#include "model/Profile.h"
#include "transport/PrivateFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The UUID text is in upper case, and that is part of the form: a folder with the same kind of
// name in lower case is expected to be left alone below.
QString privateName()
{
    return QStringLiteral("corvane-") + uuidText(QUuid::createUuid());
}

// A folder holding an unlocked lock file and a copy of a user's file.
void plantFolder(const QString &path)
{
    ASSERT_TRUE(QDir().mkpath(path));
    for (const QString &name : {QStringLiteral("lock"), QStringLiteral("upload")}) {
        QFile file(path + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a copy of the user's file");
    }
}

QString nameOf(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

} // namespace

TEST(PrivateFolder, LockIsHeldWhileTheFolderLives)
{
    PrivateTempDir temp;
    QString lockPath;
    {
        const PrivateFolder folder = PrivateFolder::create();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("lock")});
        lockPath = folder.filePath(QStringLiteral("lock"));
        // A flock lock belongs to the open file description. Opening the file anew gives a second
        // one, which conflicts with the first even inside one process; a duplicated descriptor
        // would share the lock and prove nothing.
        const UniqueFd other(::open(encoded(lockPath).constData(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(other.isValid());
        // LOCK_NB makes the attempt fail at once, where a plain LOCK_EX would wait for ever on the
        // lock held by this same test.
        EXPECT_NE(::flock(other.get(), LOCK_EX | LOCK_NB), 0) << "another open file finds the lock held";
    }
    // The folder object has gone out of scope, and it took the folder and the lock file with it.
    EXPECT_EQ(temp.entries(), QStringList());
}

TEST(PrivateFolder, StartRemovesOnlyTheFoldersOfEndedProcesses)
{
    QTemporaryDir outsideDir;
    PrivateTempDir temp;
    const QString root = QFileInfo(temp.path()).canonicalFilePath();

    const QString abandoned = abandonedPrivateFolder();
    ASSERT_FALSE(abandoned.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(abandoned + QStringLiteral("/lock")));
    // A file beside the lock makes sure that a folder with contents is removed too, not just one
    // holding its lock.
    QFile copy(abandoned + QStringLiteral("/upload"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("a copy of the user's file");
    copy.close();
    const QString secondAbandoned = abandonedPrivateFolder();

    // Stays in scope to the end of the test, so its lock is held while the clean-up runs.
    const PrivateFolder live = PrivateFolder::create();

    // What is kept: nothing proves that it belongs to an ended process of
    // this user, or it is no private folder at all.
    const QString withoutLock = root + QLatin1Char('/') + privateName();
    ASSERT_TRUE(QDir().mkpath(withoutLock + QStringLiteral("/upload")));
    const QString otherName = root + QStringLiteral("/corvane-not-a-uuid");
    plantFolder(otherName);
    const QString lowerCase = root + QLatin1Char('/') + privateName().toLower();
    plantFolder(lowerCase);
    const QString outside = QFileInfo(outsideDir.path()).canonicalFilePath() + QStringLiteral("/target");
    plantFolder(outside);
    const QString link = root + QLatin1Char('/') + privateName();
    ASSERT_EQ(::symlink(encoded(outside).constData(), encoded(link).constData()), 0);
    // Here the folder is real but its lock is a link to an unlocked file outside. Following it
    // would yield a free lock and make the folder look abandoned.
    const QString lockLink = root + QLatin1Char('/') + privateName();
    ASSERT_TRUE(QDir().mkpath(lockLink));
    ASSERT_EQ(::symlink(encoded(outside + QStringLiteral("/lock")).constData(),
                        encoded(lockLink + QStringLiteral("/lock")).constData()),
              0);
    QStringList kept = {nameOf(live.path()), nameOf(withoutLock), nameOf(otherName), nameOf(lowerCase),
                        nameOf(link), nameOf(lockLink)};

    // Another user's folder, which only root could see into.
    const QString foreign = abandonedPrivateFolder();
    ASSERT_FALSE(foreign.isEmpty());
    // Without root the owner can't be changed. The folder is then one more abandoned folder of
    // this user and must go, so it is added to the kept names only after the chown.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(encoded(foreign).constData(), test::kNobody, test::kNobody), 0);
        kept.append(nameOf(foreign));
    }

    PrivateFolder::removeAbandoned();

    // The names hold random UUIDs, so both lists are sorted before they are compared. Equality
    // shows at once that the abandoned folders went and that nothing else did.
    QStringList left = temp.entries();
    left.sort();
    kept.sort();
    EXPECT_EQ(left, kept);
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_FALSE(QFileInfo::exists(secondAbandoned));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/upload")));
    EXPECT_TRUE(QFileInfo::exists(withoutLock + QStringLiteral("/upload")));
    EXPECT_TRUE(QFileInfo::exists(live.filePath(QStringLiteral("lock"))));
}
