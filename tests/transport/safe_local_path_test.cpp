/*
 * Checks how a relative path from the server or a scan becomes a location in the local folder, and
 * when that is refused. Malformed text is turned down first of all by its form, then links are
 * looked for in the local folder's own path and along the relative one. The last test ties this to
 * the scan: a scanned path must be one that the transport accepts, or its upload could never
 * succeed.
 */
#include "TransportTestSupport.h"

#include "model/Scan.h"
#include "transport/FTPTransport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace corvane;
using namespace corvane::testing;

namespace {

class SafeLocalPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The temporary folder itself may be reached through a link.
        m_root = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/local");
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/real/sub")));
    }

    // The local folder is a parameter because several tests pass a link, a folder below a link or
    // an unnormalised path in place of m_root.
    FTPTransport transportFor(const QString &localFolder) const
    {
        return FTPTransport(loopbackProfile(21, localFolder), QString(), newControl());
    }

    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace

TEST_F(SafeLocalPath, RefusesMalformedPaths)
{
    const FTPTransport ftp = transportFor(m_root);
    // Besides the null string, a leading, trailing or doubled slash gives an empty component: "a/"
    // splits into "a" and "". Dots are refused even where they would stay inside, as in "a/../b",
    // and so are a line feed and a NUL character.
    for (const QString &path : QStringList{QString(), "a//b", "a/", "/a", "a/./b", "a/../b", "..",
                                           QStringLiteral("a\nb"), QStringLiteral("a") + QChar(0)})
        EXPECT_EQ(syncErrorOf([&] { ftp.safeLocalURL(path); }), QStringLiteral("Unsafe local path.")) << path.toStdString();
}

TEST_F(SafeLocalPath, ReturnsTheLocationInsideTheLocalFolder)
{
    // Neither this file nor its parent's contents need exist; the call works out a location and
    // leaves creation to the caller.
    EXPECT_EQ(transportFor(m_root).safeLocalURL(QStringLiteral("real/sub/new file.txt")),
              m_root + QStringLiteral("/real/sub/new file.txt"));
    // Redundant pieces of the local folder's own path are standardised.
    EXPECT_EQ(transportFor(m_root + QStringLiteral("/./real/../")).safeLocalURL(QStringLiteral("a")),
              m_root + QStringLiteral("/a"));
    // A folder on the way that does not exist yet is fine.
    EXPECT_EQ(transportFor(m_root).safeLocalURL(QStringLiteral("missing/a.txt")), m_root + QStringLiteral("/missing/a.txt"));
}

TEST_F(SafeLocalPath, RefusesALocalFolderThatIsALink)
{
    const QString link = m_root + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(m_root + QStringLiteral("/real"), link));
    // The link may be the local folder itself or lie above it, and the folder below it may not
    // exist yet. The message is the same each time, whatever relative path is asked for.
    for (const QString &localFolder : {link, link + QStringLiteral("/sub"), link + QStringLiteral("/not-yet")}) {
        for (const QString &path : {QStringLiteral("a.txt"), QStringLiteral("x/y")})
            EXPECT_EQ(syncErrorOf([&] { transportFor(localFolder).safeLocalURL(path); }),
                      QStringLiteral("The local folder has been replaced by a symbolic link."));
    }
}

TEST_F(SafeLocalPath, RefusesLinksOnTheWay)
{
    // This link leads to a folder inside the same tree and is refused all the same: what counts is
    // that it is a link, not where it leads.
    ASSERT_TRUE(QFile::link(m_root + QStringLiteral("/real/sub"), m_root + QStringLiteral("/real/docs")));
    // Nothing exists at the target, so a plain existence check would take the name for a free one.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/target"), m_root + QStringLiteral("/dangling")));
    const FTPTransport ftp = transportFor(m_root + QStringLiteral("/real"));
    EXPECT_EQ(syncErrorOf([&] { ftp.safeLocalURL(QStringLiteral("docs/a.txt")); }),
              QStringLiteral("Refusing to follow a local symbolic link: docs/a.txt"));
    // The link is now the last component rather than a folder on the way. In both cases the
    // message names the whole path asked for.
    EXPECT_EQ(syncErrorOf([&] { ftp.safeLocalURL(QStringLiteral("docs")); }),
              QStringLiteral("Refusing to follow a local symbolic link: docs"));
    EXPECT_EQ(syncErrorOf([&] { transportFor(m_root).safeLocalURL(QStringLiteral("dangling")); }),
              QStringLiteral("Refusing to follow a local symbolic link: dangling"));
}

TEST_F(SafeLocalPath, EveryScannedPathIsOneTheUploadAccepts)
{
    // Names the transport refuses as a path component never enter the scan,
    // so no upload of them fails on every pass and holds back the files
    // after it; the names the rule lets through are all still scanned.
    const QStringList refused{QStringLiteral("next\u0085line.txt"), QStringLiteral("line\u2028sep.txt"),
                              QStringLiteral("para\u2029sep"), QStringLiteral("tab\tname")};
    // Names close to the refused ones. U+2027 comes directly before U+2028, so a range starting
    // one too low would catch it. U+00C2 and U+00E2 have the same numbers as the first UTF-8 bytes
    // of U+0085 and U+2028, which a check mixing bytes with characters would confuse.
    const QStringList kept{QStringLiteral("caf\u00e9.txt"), QStringLiteral("\u00c2\u00e2 plain.txt"),
                           QStringLiteral("\u2027 hyphenation point")};
    const auto writeFile = [](const QString &path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write("x");
    };
    for (const QString &name : refused + kept)
        writeFile(m_root + QStringLiteral("/real/sub/") + name);
    // The name of the file inside is harmless, but its path runs through a refused folder name, so
    // it must be missing from the scan as well.
    ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/real/para\u2029folder")));
    writeFile(m_root + QStringLiteral("/real/para\u2029folder/inside.txt"));

    Profile profile = loopbackProfile(21, m_root + QStringLiteral("/real"));
    // With no patterns of the user left, whatever is still excluded is excluded by the rule on
    // names.
    profile.exclusions.clear();
    const Baseline baseline = scan(profile);
    QStringList scanned;
    for (const auto &[path, fingerprint] : baseline) {
        scanned += path.text();
        EXPECT_NO_THROW(transportFor(profile.localFolder).safeLocalURL(path.text())) << path.text().toStdString();
    }
    QStringList expected;
    for (const QString &name : kept)
        expected += QStringLiteral("sub/") + name;
    scanned.sort();
    expected.sort();
    EXPECT_EQ(scanned, expected);
    for (const QString &name : refused)
        EXPECT_TRUE(profile.excludes(QStringLiteral("sub/") + name)) << name.toStdString();
}
