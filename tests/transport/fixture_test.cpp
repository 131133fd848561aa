// The transport against the loopback FTP fixture, with the real curl. Each
// suite runs under its own fixture (see CMakeLists.txt): PlainServer against
// the default server, ServerWithoutMlsd against --no-mlsd, DotHidingServer
// against --hide-dot-files and TlsServer against --tls.

#include "TransportTestSupport.h"

#include "model/Errors.h"
#include "model/Fingerprint.h"
#include "transport/FTPTransport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

using namespace corvane;
using namespace corvane::testing;

namespace {

// The date the fixture gives every file of its tree.
const RemoteDate kFixtureDate = 1700000000.0 - kReferenceDateOffset;

// An unset variable comes back as an empty string, so a missing port shows up in SetUp as a failed
// number conversion, not here.
QString environment(const char *name)
{
    return qEnvironmentVariable(name);
}

// Turns a listing into a set, since the tests fix no order for what a server returns. Duplicate
// names collapse here, so a test that cares about the count must check the list's size itself.
QSet<QString> names(const QList<RemoteEntry> &entries)
{
    QSet<QString> result;
    for (const RemoteEntry &entry : entries)
        result.insert(entry.name);
    return result;
}

// The result points into the list passed in, so the list must be a named variable that outlives
// it; a temporary from list() would leave the pointer dangling. Returns null when no entry has the
// name.
const RemoteEntry *find(const QList<RemoteEntry> &entries, const QString &name)
{
    for (const RemoteEntry &entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Sets or removes one environment variable while it lives.
class ScopedEnvironment {
public:
    // The old value is read in the initialiser list, before the body overwrites it, and nullopt
    // records that the variable was unset as opposed to empty. Passing nullopt as the value
    // removes the variable. The name pointer is kept without copying the text, so it must outlive
    // the object; the tests pass string literals.
    ScopedEnvironment(const char *name, const std::optional<QString> &value)
        : m_name(name), m_previous(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    // Runs also when a failed ASSERT returns early from the test, so a changed CURL_CA_BUNDLE does
    // not carry over into the next test of the same process.
    ~ScopedEnvironment()
    {
        if (m_previous)
            qputenv(m_name, *m_previous);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the old value a second time, at the end of its own lifetime.
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_previous;
};

// Shared by the four suites through the aliases below. Googletest builds a new object for each
// test, so the local folder starts empty every time, while the served folder comes from the
// environment and keeps what earlier tests uploaded. The upload tests therefore work in separate
// subfolders of uploads/, and the root listings are checked with contains().
class Fixture : public ::testing::Test {
protected:
    // A failed ASSERT returns from here at once, and googletest then skips the test body.
    void SetUp() override
    {
        bool ok = false;
        m_port = environment("FTP_FIXTURE_PORT").toInt(&ok);
        ASSERT_TRUE(ok) << "run this through tests/fixture/with_fixture.sh";
        m_password = environment("FTP_FIXTURE_PASSWORD");
        m_site = environment("FTP_FIXTURE_SITE");
        ASSERT_EQ(environment("FTP_FIXTURE_USER"), QStringLiteral("corvane-test"));
        ASSERT_TRUE(m_local.isValid());
        // Resolves symbolic links in the temporary path, so that the profile and the helpers below
        // use one spelling of the folder.
        m_localFolder = QFileInfo(m_local.path()).canonicalFilePath();
        m_temp.emplace();
    }

    void TearDown() override
    {
        // No run, upload or cancellation leaves a private folder behind.
        EXPECT_EQ(m_temp->entries(), QStringList());
    }

    // Each call builds a separate transport on the same port, password and local folder. The
    // default argument is evaluated per call, so transports share a cancellation state only when a
    // test passes its own control, as the cancelled upload does.
    FTPTransport transport(TransferProtocol protocol = TransferProtocol::ftp,
                           std::shared_ptr<TransferControl> control = newControl()) const
    {
        Profile profile = loopbackProfile(m_port, m_localFolder);
        profile.transport = protocol;
        return FTPTransport(profile, m_password, std::move(control));
    }

    // The same relative path names a file on both sides: upload(path, ...) reads it below
    // m_localFolder, and the result is looked up below m_site.
    QString localPath(const QString &path) const { return m_localFolder + QLatin1Char('/') + path; }
    QString serverPath(const QString &path) const { return m_site + QLatin1Char('/') + path; }

    // Writes a local file (atomically when asked, as editors save) and
    // returns its fingerprint.
    Fingerprint writeLocal(const QString &path, const QByteArray &content, bool atomic = false) const
    {
        const QString full = localPath(path);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        if (atomic) {
            // QSaveFile writes to a temporary file and renames it over the old one on commit(), so
            // the path ends up naming a different file. The other branch truncates and rewrites
            // the existing file in place.
            QSaveFile file(full);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
            EXPECT_TRUE(file.commit());
        } else {
            QFile file(full);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        // Both file objects are out of scope by now. That matters for QFile, which flushes its
        // buffer when it is destroyed; a fingerprint taken inside the block could describe a file
        // that is still incomplete.
        return Fingerprint::read(full);
    }

    // The server's copy, read from the folder the fixture serves.
    QByteArray serverContent(const QString &path) const
    {
        QFile file(serverPath(path));
        // The marker keeps an absent file apart from an empty one, which gives an empty byte
        // array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList serverNames(const QString &folder) const
    {
        // Without QDir::Hidden a leftover .corvane-….part file would go unseen, and the checks for
        // leftovers would pass for the wrong reason. QDir sorts by name by default, so the result
        // can be compared with a sorted list.
        return QDir(serverPath(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Gives the whole log as it stands, so a caller has to pick out its own transfers, for
    // instance by the final file name.
    QString serverLog() const
    {
        QFile file(environment("FTP_FIXTURE_LOG"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    int m_port = 0;
    QString m_password;
    QString m_site;
    QTemporaryDir m_local;
    QString m_localFolder;
    std::optional<PrivateTempDir> m_temp;
};

using PlainServer = Fixture;
using ServerWithoutMlsd = Fixture;
using DotHidingServer = Fixture;
using TlsServer = Fixture;

// Matches a complete name with an upper-case UUID and no braces, such as
// .corvane-12345678-9ABC-4DEF-8123-456789ABCDEF.part. Lower-case digits or a folder in front do
// not match.
const QRegularExpression kHiddenName(QStringLiteral(R"(^\.corvane-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.part$)"));

} // namespace

TEST_F(PlainServer, ListingDropsTheSymbolicLinkThatMlsdReports)
{
    const FTPTransport ftp = transport();
    // The request option makes curl send MLSD in place of the LIST it would use for a folder. This
    // raw answer must contain the link, or its absence from list() below would prove nothing. The
    // facts end with a semicolon and a blank, so the searched text matches where a name begins.
    const QString mlsd = QString::fromUtf8(ftp.run(QString(), true, {{QStringLiteral("request"), QStringLiteral("MLSD")}}));
    ASSERT_TRUE(mlsd.contains(QStringLiteral("; external-link"))) << "the fixture's MLSD no longer shows the link";

    const QList<RemoteEntry> root = ftp.list();
    const QSet<QString> expected = {".env", "existing.txt", "nested folder", "empty", "date-tests"};
    // Tests contains() because upload tests may have added an uploads folder to the root.
    EXPECT_TRUE(names(root).contains(expected));
    EXPECT_FALSE(names(root).contains(QStringLiteral("external-link")));
    const RemoteEntry *existing = find(root, QStringLiteral("existing.txt"));
    ASSERT_TRUE(existing);
    // Compares the whole entry: name, not a folder, the date, and not local only.
    EXPECT_EQ(*existing, (RemoteEntry{QStringLiteral("existing.txt"), false, kFixtureDate, false}));
    EXPECT_TRUE(find(root, QStringLiteral("nested folder"))->directory);
    // Five is the number of names expected above; leftovers from other tests may raise the result,
    // hence no exact comparison.
    EXPECT_GE(ftp.test(), 5);

    // Names arrive as the server spells them, precomposed "é" included.
    EXPECT_EQ(names(ftp.list(QStringLiteral("nested folder"))),
              (QSet<QString>{QStringLiteral("caf\u00e9 #.txt"), QStringLiteral("keep.txt")}));
    // An empty folder is a valid answer and must give an empty list, not an error.
    EXPECT_EQ(ftp.list(QStringLiteral("empty")), QList<RemoteEntry>());
}

TEST_F(PlainServer, ServerDatesFromHeadAndMlsdAgree)
{
    const FTPTransport ftp = transport();
    EXPECT_EQ(ftp.modificationDate(QStringLiteral("date-tests/equal.txt")), kFixtureDate);
    const QList<RemoteEntry> dated = ftp.list(QStringLiteral("date-tests"));
    // The loop below would pass on an empty list, so the size has to be settled first.
    ASSERT_EQ(dated.size(), 5);
    for (const RemoteEntry &entry : dated)
        EXPECT_EQ(entry.modified, kFixtureDate) << entry.name.toStdString();

    // A missing file must raise an error and not pass for a file without a date. The check stops
    // at curl's own prefix, which leaves the exit code open.
    const QString message = syncErrorOf([&] { ftp.modificationDate(QStringLiteral("date-tests/absent.txt")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("curl: ("))) << message.toStdString();
}

TEST_F(PlainServer, RunReturnsTheFileThroughAnEncodedUrl)
{
    // The name needs percent-encoding: a raw # would start the URL's fragment and cut the path off
    // after "café ". Encoded, the last part reads caf%C3%A9%20%23.txt.
    EXPECT_EQ(transport().run(QStringLiteral("nested folder/caf\u00e9 #.txt")), QByteArray("hello from server"));
}

TEST_F(PlainServer, UploadCreatesFoldersAndRenamesTheHiddenNameOverTheLiveFile)
{
    const QString folder = QStringLiteral("uploads/new nested/deeper");
    const QString path = folder + QStringLiteral("/name #?\u00e9.txt");
    const FTPTransport ftp = transport();

    // None of the three folders has to exist on the server yet; the upload creates them.
    ftp.upload(path, writeLocal(path, "first upload"));
    EXPECT_EQ(serverContent(path), QByteArray("first upload"));
    EXPECT_EQ(ftp.run(path), QByteArray("first upload"));

    // Replaces a file that is already live, this time from a local file saved by rename.
    ftp.upload(path, writeLocal(path, "replacement complete", true));
    EXPECT_EQ(serverContent(path), QByteArray("replacement complete"));
    EXPECT_EQ(serverNames(folder), QStringList{QStringLiteral("name #?\u00e9.txt")});

    // Both went through a hidden name in the target folder, renamed there.
    const QRegularExpression stored(QStringLiteral(R"(<- STOR (\.corvane-[^\s]+\.part)\n(?:.*\n)*?.*<- RNFR \1\n(?:.*\n)*?.*<- RNTO name #\?\x{e9}\.txt\n)"));
    // Each match is one upload: STOR of a hidden name without a folder, later RNFR of that same
    // name through the back-reference \1, then RNTO to the final name. The lazy groups skip the
    // log lines in between. Matches do not overlap, so two uploads give two matches.
    QRegularExpressionMatchIterator matches = stored.globalMatch(serverLog());
    int uploads = 0;
    while (matches.hasNext()) {
        EXPECT_TRUE(kHiddenName.match(matches.next().captured(1)).hasMatch());
        ++uploads;
    }
    // Without the count, a log with no match at all would pass the loop unnoticed.
    EXPECT_EQ(uploads, 2);
}

TEST_F(PlainServer, UploadRefusesAFileThatChangedAndSendsNothing)
{
    const QString path = QStringLiteral("uploads/changed/a.txt");
    // The two contents differ in length, 12 bytes against 10, so the change does not depend on how
    // finely the file system stores times.
    const Fingerprint seen = writeLocal(path, "seen version");
    writeLocal(path, "newer edit", true);
    EXPECT_EQ(syncErrorOf([&] { transport().upload(path, seen); }),
              QStringLiteral("File changed before uploading; it will be retried."));
    EXPECT_EQ(serverContent(path), QByteArray("<missing>"));
    // The folder is absent too, so the fingerprint is checked before anything is created on the
    // server.
    EXPECT_FALSE(QFileInfo::exists(serverPath(QStringLiteral("uploads/changed"))));
}

TEST_F(PlainServer, FailedRenameLeavesTheUploadUnderItsHiddenName)
{
    // The final name is taken by a folder, so RNTO fails after the transfer.
    ASSERT_TRUE(QDir().mkpath(serverPath(QStringLiteral("uploads/rename/blocked"))));
    const QString path = QStringLiteral("uploads/rename/blocked");
    const QString message = syncErrorOf([&] { transport().upload(path, writeLocal(path, "stuck")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("curl: ("))) << message.toStdString();

    const QStringList left = serverNames(QStringLiteral("uploads/rename"));
    // The two names are the blocking folder and the hidden file. The next line takes whichever is
    // not the folder, so their order does not matter.
    ASSERT_EQ(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString();
    const QString hidden = left[0] == QLatin1String("blocked") ? left[1] : left[0];
    EXPECT_TRUE(kHiddenName.match(hidden).hasMatch()) << hidden.toStdString();
    // The transfer itself had finished, so the hidden file holds the full content.
    EXPECT_EQ(serverContent(QStringLiteral("uploads/rename/") + hidden), QByteArray("stuck"));
    EXPECT_TRUE(QFileInfo(serverPath(path)).isDir());
}

TEST_F(PlainServer, CancelledUploadLeavesTheLiveFileIntact)
{
    const QString path = QStringLiteral("uploads/cancel/interrupted.bin");
    transport().upload(path, writeLocal(path, "live version"));
    ASSERT_EQ(serverContent(path), QByteArray("live version"));

    // The fixture takes seconds over 8 MiB; the cancel comes long before.
    const Fingerprint big = writeLocal(path, QByteArray(8 * 1024 * 1024, 'A'));
    // The control is shared between this test and the transport. The thread's lambda copies the
    // shared pointer, so the control stays alive for as long as the thread needs it.
    const auto control = newControl();
    const FTPTransport ftp = transport(TransferProtocol::ftp, control);
    std::thread canceller([control] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        control->cancel();
    });
    // EXPECT_THROW carries on after a failure, so join() is reached in either case; destroying a
    // thread that is still joinable would end the whole test program.
    EXPECT_THROW(ftp.upload(path, big), CancellationError);
    canceller.join();
    // The interrupted bytes went to a hidden name, and without the rename the final name keeps its
    // old content. The download below uses a new transport, because the control of ftp is already
    // cancelled.
    EXPECT_EQ(serverContent(path), QByteArray("live version"));
    EXPECT_EQ(transport().run(path), QByteArray("live version"));
}

TEST_F(PlainServer, TlsProfileFailsAgainstAPlainServer)
{
    // An ftps profile must fail here and not fall back to sending the password in the clear.
    const QString message = syncErrorOf([&] { transport(TransferProtocol::ftps).test(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("curl: ("))) << message.toStdString();
}

TEST_F(ServerWithoutMlsd, ListingComesFromListAloneWithoutDates)
{
    const FTPTransport ftp = transport();
    // Confirms that the server really refuses MLSD, so the listings below can come from LIST
    // alone.
    EXPECT_THROW(ftp.run(QString(), true, {{QStringLiteral("request"), QStringLiteral("MLSD")}}), SyncError);

    const QList<RemoteEntry> dated = ftp.list(QStringLiteral("date-tests"));
    // Fixing the names here also makes sure that the loop below has entries to check. The loop
    // borrows the name from the entry itself and tests the other fields: a file, without a date,
    // not local only.
    EXPECT_EQ(names(dated), (QSet<QString>{"remote-newer.txt", "local-newer.txt", "equal.txt", "unchecked.txt",
                                           "missing.txt"}));
    for (const RemoteEntry &entry : dated)
        EXPECT_EQ(entry, (RemoteEntry{entry.name, false, std::nullopt, false}));

    const QList<RemoteEntry> root = ftp.list();
    EXPECT_TRUE(names(root).contains(QSet<QString>{".env", "existing.txt", "nested folder", "empty", "date-tests"}));
    EXPECT_FALSE(names(root).contains(QStringLiteral("external-link")));
    // The date still comes from the header query.
    EXPECT_EQ(ftp.modificationDate(QStringLiteral("existing.txt")), kFixtureDate);
}

TEST_F(DotHidingServer, KeepsOnlyTheDotFilesThatTheServerConfirmsAreNoLinks)
{
    // Dot-names that MLSD reports as a file or a folder: a link to a file
    // inside the site, a link to a folder, and a real folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("existing.txt"), serverPath(QStringLiteral(".inner-link"))));
    // A relative target is resolved from the link's own folder, here the site root, so both links
    // lead to something inside the served tree.
    ASSERT_TRUE(QFile::link(QStringLiteral("nested folder"), serverPath(QStringLiteral(".folder-link"))));
    ASSERT_TRUE(QDir().mkpath(serverPath(QStringLiteral(".dot-folder"))));
    // Clears the shared site even when an ASSERT below returns early. QFile::link does not
    // overwrite, so leftovers would make the next run against the same site fail. remove() deletes
    // the links and leaves their targets alone.
    struct Cleanup {
        QString site;
        ~Cleanup()
        {
            QFile::remove(site + QStringLiteral("/.inner-link"));
            QFile::remove(site + QStringLiteral("/.folder-link"));
            QDir().rmdir(site + QStringLiteral("/.dot-folder"));
        }
    } const cleanup{m_site};

    const FTPTransport ftp = transport();
    // Without the request option the same call returns the plain LIST answer. The checks that
    // follow establish the setting: LIST omits .env but shows external-link, while MLSD names
    // .inner-link without marking it as a link.
    const QString list = QString::fromUtf8(ftp.run(QString(), true));
    ASSERT_FALSE(list.contains(QStringLiteral(".env"))) << "the fixture's LIST shows dot-files";
    ASSERT_TRUE(list.contains(QStringLiteral("external-link")));
    const QString mlsd = QString::fromUtf8(ftp.run(QString(), true, {{QStringLiteral("request"), QStringLiteral("MLSD")}}));
    ASSERT_TRUE(mlsd.contains(QStringLiteral("type=file;")) && mlsd.contains(QStringLiteral(" .inner-link")))
        << "MLSD must report the link as its target's kind";

    const QList<RemoteEntry> root = ftp.list();
    const RemoteEntry *env = find(root, QStringLiteral(".env"));
    ASSERT_TRUE(env);
    EXPECT_EQ(*env, (RemoteEntry{QStringLiteral(".env"), false, kFixtureDate, false}));
    // Links are dropped, also dot-named ones whose target's content would
    // otherwise be downloaded; a dot-folder cannot be told from a link to
    // one and is dropped too.
    for (const char *dropped : {"external-link", ".inner-link", ".folder-link", ".dot-folder"})
        EXPECT_FALSE(names(root).contains(QString::fromLatin1(dropped))) << dropped;
    // Folders without a leading dot appear in LIST, so they are kept.
    EXPECT_TRUE(names(root).contains(QSet<QString>{"existing.txt", "nested folder", "empty", "date-tests"}));
}

TEST_F(TlsServer, ExplicitTlsListsAndUploadsWithTheTestCertificate)
{
    // Has to be a named variable: a temporary would put the old value back before the first curl
    // run. It covers the transfers of the whole test.
    const ScopedEnvironment ca("CURL_CA_BUNDLE", environment("FTP_FIXTURE_CA"));
    const FTPTransport ftp = transport(TransferProtocol::ftps);
    EXPECT_EQ(names(ftp.list(QStringLiteral("nested folder"))),
              (QSet<QString>{QStringLiteral("caf\u00e9 #.txt"), QStringLiteral("keep.txt")}));

    const QString path = QStringLiteral("uploads/tls/secure.txt");
    ftp.upload(path, writeLocal(path, "sent over TLS"));
    EXPECT_EQ(serverContent(path), QByteArray("sent over TLS"));
    EXPECT_EQ(ftp.run(path), QByteArray("sent over TLS"));

    // The server takes nothing in the clear, so the TLS above was real.
    const QString plain = syncErrorOf([&] { transport(TransferProtocol::ftp).test(); });
    EXPECT_TRUE(plain.startsWith(QStringLiteral("curl: ("))) << plain.toStdString();
}

TEST_F(TlsServer, LargerUploadsArriveWholeUnderTheirFinalNamesOnly)
{
    // Uploads over TLS run with the TLS version this curl can finish an
    // upload with; each file arrives whole and no hidden name is left.
    const ScopedEnvironment ca("CURL_CA_BUNDLE", environment("FTP_FIXTURE_CA"));
    const FTPTransport ftp = transport(TransferProtocol::ftps);
    QStringList expected;
    for (const int kib : {128, 512, 2048}) {
        const QString path = QStringLiteral("uploads/tls-large/%1.bin").arg(kib);
        QByteArray content(kib * 1024, Qt::Uninitialized);
        // Fills every byte of the uninitialised buffer. The pattern repeats after 251 bytes, which
        // fits no power-of-two block size, so a lost or swapped block changes the content. The
        // sizes start differently too: 128 gives the bytes 128, 8, ..., while 512 starts at 10 and
        // 2048 at 40.
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char((i * 131 + kib) % 251);
        ftp.upload(path, writeLocal(path, content));
        EXPECT_EQ(serverContent(path), content) << path.toStdString();
        expected += QStringLiteral("%1.bin").arg(kib);
    }
    // The loop adds the names by size, but the folder is listed by name: 128.bin, 2048.bin,
    // 512.bin.
    expected.sort();
    EXPECT_EQ(serverNames(QStringLiteral("uploads/tls-large")), expected);
}

TEST_F(TlsServer, UntrustedCertificateIsRefused)
{
    // Removes a bundle inherited from the surrounding environment, which could otherwise make curl
    // accept the fixture's certificate.
    const ScopedEnvironment ca("CURL_CA_BUNDLE", std::nullopt);
    const QString message = syncErrorOf([&] { transport(TransferProtocol::ftps).test(); });
    // Asks for the certificate message and not merely for curl's prefix, so that a refused
    // connection does not pass for a refused certificate.
    EXPECT_TRUE(message.contains(QStringLiteral("SSL certificate problem"))) << message.toStdString();
}
