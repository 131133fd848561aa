// The watch worker against the loopback fixture: what it uploads, when, in
// which order, what it reports, and how it ends when stopped.

#include "LiveFixture.h"
#include "MainLoop.h"
#include "TestSupport.h"
#include "WorkerHarness.h"
#include "model/Scan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Compared as a whole line, so the wording has to match the worker's status exactly. The 2 seconds
// are the worker's own: with kFastPacing, where such a second lasts 100 ms, they take about 200
// ms.
const QString kWatching =
    QStringLiteral("status: Watching | Local changes upload automatically. Checking every 2 seconds. | 0");
const QString kDownloading =
    QStringLiteral("status: Downloading | Copying server files into your local folder… | 0");

// A base date for local files, far from "now", so that nothing depends on
// the clock.
constexpr double kLocalDate = 1600000000;

QString queued(qsizetype pending)
{
    return QStringLiteral("status: Changes queued | Waiting for files to finish saving… | %1").arg(pending);
}

QString uploading(const QString &path, qsizetype pending)
{
    return QStringLiteral("status: Uploading | %1 | %2").arg(path).arg(pending);
}

// The events of one successful upload.
QStringList uploadLines(const QString &path, qsizetype pending)
{
    // The pending count appears in the first line only. Callers pass the same number for each file
    // of a pass, because the worker is expected to report the size of the whole batch and not to
    // count down.
    return {uploading(path, pending), QStringLiteral("uploaded: ") + path, QStringLiteral("remoteDate: ") + path};
}

// Path of a server file on the local disk, so that a test can look at it or remove it without
// going through FTP. It rests on an environment variable; if that is unset the path starts at the
// root directory, so call this after REQUIRE_FIXTURE.
QString serverPath(const QString &folder, const QString &path)
{
    return qEnvironmentVariable("FTP_FIXTURE_SITE") + QLatin1Char('/') + folder + QLatin1Char('/') + path;
}

// An editor's save: a new file beside the target (excluded by "*~")
// renamed over it, so the file gets a new file number.
void saveAtomically(const QString &path, const QByteArray &content)
{
    const QString temporary = path + QLatin1Char('~');
    QFile file(temporary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
    // Closed before the rename, so that the buffered content is in the file when it appears under
    // its final name.
    file.close();
    ASSERT_TRUE(std::filesystem::exists(QFile::encodeName(temporary).toStdString()));
    // Replaces an existing target in one step, which QFile::rename refuses to do.
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(path).toStdString());
}

// Sets access and modification time alike, in whole seconds: the cast drops a fraction.
void setModified(const QString &path, double secondsSince1970)
{
    const struct timespec times[2] = {{time_t(secondsSince1970), 0}, {time_t(secondsSince1970), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Finds the first delivered upload of path, or gives nullptr if there is none; later uploads of
// the same path are not looked at. The pointer leads into the run's event vector, which may move
// when it grows, so use it before the main loop runs again.
const Fingerprint *uploadedFingerprint(const WorkerRun &run, const QString &path)
{
    for (const WorkerEvent &event : run.events()) {
        if (const auto *uploaded = event.as<WorkerEvent::Uploaded>(); uploaded && uploaded->path == path)
            return &uploaded->fingerprint;
    }
    return nullptr;
}

// A profile on a local folder of its own whose server cannot be reached:
// for runs that must never contact it.
struct OfflineProfile {
    // Deletes the folder when it is destroyed. Declare an OfflineProfile before the WorkerRun that
    // uses it: the run is then destroyed first and waits for its worker while the folder still
    // exists.
    QTemporaryDir folder;
    Profile profile;

    OfflineProfile()
    {
        profile.name = QStringLiteral("Offline");
        profile.host = QStringLiteral("127.0.0.1");
        profile.port = 1; // nothing listens there
        profile.transport = TransferProtocol::ftp;
        profile.username = QStringLiteral("nobody");
        // Resolves symbolic links, such as a /tmp that is itself a link, so that the profile holds
        // the folder's real path.
        profile.localFolder =
            QString::fromStdString(std::filesystem::canonical(folder.path().toStdString()).string());
    }
};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, and that must be the test
// body itself.
#define REQUIRE_FIXTURE(folders)                                                                                \
    if (!(folders).ready())                                                                                     \
    GTEST_SKIP() << "runs under tests/fixture/with_fixture.sh"

} // namespace

TEST(SyncWorker, NewFilesGoUpOnTheSecondPassInCodePointOrderOfTheirComposedPaths)
{
    LiveFolders folders(QStringLiteral("worker-new-files"));
    REQUIRE_FIXTURE(folders);
    // "e\u0301" is "é" decomposed: composed, it sorts after "f.txt"; as
    // written it would sort before. Upper case sorts before lower case. A
    // character beyond U+FFFF sorts after U+FF21, although its first UTF-16
    // unit (a surrogate, U+D83D) is the smaller one.
    const QString decomposed = QStringLiteral("e\u0301.txt");
    const QString fullWidth = QStringLiteral("\uFF21.txt");
    const QString beyondPlane0 = QStringLiteral("\U0001F600.txt");
    // Listed in an order unlike the expected one, so that the order of creation cannot pass for
    // sorting.
    const QStringList written = {QStringLiteral("a.txt"), QStringLiteral("f.txt"), decomposed, beyondPlane0,
                                 QStringLiteral("c/d.txt"), fullWidth, QStringLiteral("B.txt")};
    for (const QString &path : written)
        folders.putLocally(path, ("content of " + path).toUtf8(), kLocalDate);

    // The empty baseline makes each local file a new one.
    WorkerRun run(folders.profile(), folders.transport().password(), {});
    ASSERT_TRUE(run.waitForLine(30, kWatching)) << run.lines().join(QLatin1Char('\n')).toStdString();

    // The first pass sees seven files it has not met before and lets them wait. The second still
    // counts seven, finds them unchanged, and so goes on from its queued line to the uploads.
    QStringList expected = {queued(7), queued(7)};
    // By first code point: B is U+0042, a U+0061, c U+0063, f U+0066, the composed é U+00E9, then
    // U+FF21 and U+1F600. Only the comparison uses the composed form; the reported path is
    // expected to keep the decomposed spelling.
    for (const QString &path : {QStringLiteral("B.txt"), QStringLiteral("a.txt"), QStringLiteral("c/d.txt"),
                                QStringLiteral("f.txt"), decomposed, fullWidth, beyondPlane0})
        expected += uploadLines(path, 7);
    expected.append(kWatching);
    EXPECT_EQ(run.lines(), expected);

    const FTPTransport server = folders.transport();
    for (const QString &path : written) {
        EXPECT_EQ(server.run(path), ("content of " + path).toUtf8()) << path.toStdString();
        const Fingerprint *sent = uploadedFingerprint(run, path);
        ASSERT_NE(sent, nullptr) << path.toStdString();
        EXPECT_EQ(*sent, Fingerprint::read(folders.local(path))) << path.toStdString();
    }
}

TEST(SyncWorker, TwoQuickAtomicSavesGiveOneUploadOfTheFinalContent)
{
    LiveFolders folders(QStringLiteral("worker-rapid-saves"));
    REQUIRE_FIXTURE(folders);
    folders.putLocally(QStringLiteral("page.html"), "original", kLocalDate);
    folders.putLocally(QStringLiteral("other.html"), "unchanged", kLocalDate);
    const QString page = folders.local(QStringLiteral("page.html"));

    // With the folder's current scan as the baseline nothing is pending, so the worker goes to
    // Watching without an upload.
    WorkerRun run(folders.profile(), folders.transport().password(), scan(folders.profile()));
    ASSERT_TRUE(run.waitForLine(30, kWatching));

    // A file is ready once a later pass finds it as an earlier one saw it. Even if a pass falls
    // between these two saves, the next one meets a changed file and has to wait again, so the
    // first content must not go up.
    saveAtomically(page, "first save");
    saveAtomically(page, "final save");
    ASSERT_TRUE(run.waitForLine(30, QStringLiteral("uploaded: ")));
    ASSERT_TRUE(run.waitForLine(30, kWatching, 2));

    EXPECT_EQ(run.count(QStringLiteral("uploaded: ")), 1) << run.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.count(QStringLiteral("uploaded: page.html")), 1);
    EXPECT_EQ(folders.transport().run(QStringLiteral("page.html")), "final save");
    const Fingerprint *sent = uploadedFingerprint(run, QStringLiteral("page.html"));
    ASSERT_NE(sent, nullptr);
    // Holds only if the reported fingerprint belongs to the second save, because the rename gave
    // the page a new file number each time.
    EXPECT_EQ(*sent, Fingerprint::read(page));

    // A new modification time alone is a new version too.
    setModified(page, kLocalDate + 60);
    ASSERT_TRUE(run.waitForLine(30, QStringLiteral("uploaded: page.html"), 2));
    // This file was in the baseline and is not touched, so an upload of it would mean that one
    // changed file drags others along.
    EXPECT_EQ(run.count(QStringLiteral("uploaded: other.html")), 0);
}

TEST(SyncWorker, LocallyDeletedFileLeavesTheBaselineAndStaysOnTheServer)
{
    LiveFolders folders(QStringLiteral("worker-deleted"));
    REQUIRE_FIXTURE(folders);
    folders.putLocally(QStringLiteral("gone.txt"), "on both sides", kLocalDate);
    folders.putLocally(QStringLiteral("kept.txt"), "kept", kLocalDate);
    folders.putOnServer(QStringLiteral("gone.txt"), "on both sides", kLocalDate);

    WorkerRun run(folders.profile(), folders.transport().password(), scan(folders.profile()));
    ASSERT_TRUE(run.waitForLine(30, kWatching));

    ASSERT_TRUE(QFile::remove(folders.local(QStringLiteral("gone.txt"))));
    // A deletion shows as a new baseline without the file; it causes no upload and no removal on
    // the server.
    ASSERT_TRUE(run.waitForLine(30, QStringLiteral("baseline: ")));
    // filter keeps each line that contains the text, so comparing with a list of one also checks
    // that the baseline was sent only once.
    EXPECT_EQ(run.lines().filter(QStringLiteral("baseline: ")), QStringList{QStringLiteral("baseline: kept.txt")});
    EXPECT_EQ(run.count(QStringLiteral("uploaded: ")), 0);
    // Read back from the server, to show that the local deletion was not carried over.
    EXPECT_EQ(folders.transport().run(QStringLiteral("gone.txt")), "on both sides");

    // Coming back, it is a new file.
    folders.putLocally(QStringLiteral("gone.txt"), "back again", kLocalDate + 1);
    ASSERT_TRUE(run.waitForLine(30, QStringLiteral("uploaded: gone.txt")));
    EXPECT_EQ(folders.transport().run(QStringLiteral("gone.txt")), "back again");
}

TEST(SyncWorker, IdleFolderSendsOneWatchingLinePerPassAndNeverContactsTheServer)
{
    OfflineProfile offline;
    QFile file(offline.profile.localFolder + QStringLiteral("/index.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();

    WorkerRun run(offline.profile, QStringLiteral("unused"), scan(offline.profile));
    ASSERT_TRUE(run.waitForLine(30, kWatching, 3));
    // An attempt to reach the server would fail and leave an error line, and a file taken for new
    // would leave a queued line; either breaks this comparison.
    EXPECT_EQ(run.lines(), QStringList(3, kWatching));
}

TEST(SyncWorker, PartFilesThatAnEndedProcessLeftGoBeforeTheFirstPass)
{
    OfflineProfile offline;
    const QString root = offline.profile.localFolder;
    const auto partName = [] {
        return QStringLiteral(".corvane-") + uuidText(QUuid::createUuid()) + QStringLiteral(".part");
    };
    // One lies at the top and one two folders down, so the clean-up has to descend into the tree.
    const QStringList leftovers = {partName(), QStringLiteral("sub/deeper/") + partName()};
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/sub/deeper")));
    for (const QString &name : leftovers) {
        QFile file(root + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a download");
    }

    // The leftovers still there when the first event arrives.
    std::optional<QStringList> present;
    const auto atFirstEvent = [&](WorkerRun &, const WorkerEvent &) {
        // Only the first event takes the picture. A later one could find the files gone although
        // the clean-up had come after the first pass.
        if (present)
            return;
        present.emplace();
        for (const QString &name : leftovers) {
            if (QFileInfo::exists(root + QLatin1Char('/') + name))
                present->append(name);
        }
    };
    WorkerRun run(offline.profile, QStringLiteral("unused"), scan(offline.profile), atFirstEvent);
    ASSERT_TRUE(run.waitForLine(30, kWatching));
    // An unset value means that no event reached the reaction, while an empty list means that one
    // came and found no leftovers. Only the second is a pass.
    ASSERT_TRUE(present);
    EXPECT_EQ(*present, QStringList());
}

TEST(SyncWorker, ProfileOwingADownloadWithoutASelectionReportsOnceAndEnds)
{
    OfflineProfile offline;
    Profile profile = offline.profile;
    profile.needsDownload = true;

    WorkerRun run(profile, QStringLiteral("unused"), {});
    // Waits for the end of run() and not for a line, since this worker is expected to end by
    // itself, without a stop.
    ASSERT_TRUE(run.waitFor(30, [&] { return run.finished(); }));
    // The task may have ended while something it posted is still queued. Running the loop a little
    // longer delivers that, so the single event below is really the only one.
    runMainLoopFor(0.1);
    ASSERT_EQ(run.events().size(), 1u);
    const auto *status = run.events().front().as<WorkerEvent::Status>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->title, QStringLiteral("Needs download selection"));
    EXPECT_FALSE(status->detail.isEmpty());
    EXPECT_EQ(status->pending, 0);
}

TEST(SyncWorker, FailedUploadEndsThePassAndTheNextPassGoesOnWithTheReadyFiles)
{
    const QString name = QStringLiteral("worker-failed-upload");
    LiveFolders folders(name);
    REQUIRE_FIXTURE(folders);
    folders.putLocally(QStringLiteral("old.txt"), "in the baseline", kLocalDate);
    // Taken before the next three files are written, so the baseline holds old.txt alone and the
    // others count as new.
    const Baseline start = scan(folders.profile());
    for (const char *path : {"a.txt", "b.txt", "c.txt"})
        folders.putLocally(QString::fromUtf8(path), path, kLocalDate);
    // A folder where "b.txt" is to go: renaming the upload into place fails.
    folders.makeServerFolder(QStringLiteral("b.txt"));

    // Deleted after the first scan: its entry goes only with a good pass.
    const QString old = folders.local(QStringLiteral("old.txt"));
    WorkerRun run(folders.profile(), folders.transport().password(), start, [old](WorkerRun &r, const WorkerEvent &) {
        if (r.events().size() == 1)
            QFile::remove(old);
    });
    ASSERT_TRUE(run.waitForLine(30, QStringLiteral("status: Waiting to retry")))
        << run.lines().join(QLatin1Char('\n')).toStdString();
    // Clears the way during the retry wait, so that the next attempt can succeed. The 5 worker
    // seconds last about 500 ms at the fast pacing.
    std::filesystem::remove(serverPath(name, QStringLiteral("b.txt")).toStdString());
    ASSERT_TRUE(run.waitForLine(30, kWatching)) << run.lines().join(QLatin1Char('\n')).toStdString();

    const QStringList lines = run.lines();
    // Given a regular expression, indexOf matches whole lines, so this finds the first line that
    // begins with the error mark.
    const qsizetype failure = lines.indexOf(QRegularExpression(QStringLiteral("error: .*")));
    ASSERT_GE(failure, 0) << lines.join(QLatin1Char('\n')).toStdString();
    // The test does not fix the wording of the error. It takes the text from the run and then
    // requires the same words again inside the retry status.
    const QString error = lines.at(failure).mid(QStringLiteral("error: ").size());

    // Three files are queued in two passes; a.txt goes up, b.txt fails, and c.txt is not tried in
    // that pass. The retry status shows 0 pending although two files still wait.
    QStringList expected = {queued(3), queued(3)};
    expected += uploadLines(QStringLiteral("a.txt"), 3);
    expected += {uploading(QStringLiteral("b.txt"), 3), QStringLiteral("error: ") + error,
                 QStringLiteral("status: Waiting to retry | %1 Retrying in 5 seconds. | 0 | failed").arg(error)};
    // Right after the wait: both files were seen unchanged by the failed pass.
    expected += queued(2);
    expected += uploadLines(QStringLiteral("b.txt"), 2);
    expected += uploadLines(QStringLiteral("c.txt"), 2);
    // a.txt is not sent again and yet stands in this baseline, so its upload outlived the failure
    // of its pass. old.txt was deleted long before, but its removal is reported only now, after a
    // pass without errors.
    expected += {QStringLiteral("baseline: a.txt, b.txt, c.txt"), kWatching};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(folders.transport().run(QStringLiteral("b.txt")), "b.txt");
}

// The receiver has handled `uploaded` before the worker asks for the file's
// server date: removing the server copy right then makes that query fail,
// which costs the file its `remoteDate` and nothing else.
TEST(SyncWorker, FailedDateQueryAfterAnUploadIsPassedOverQuietly)
{
    const QString name = QStringLiteral("worker-date-query");
    LiveFolders folders(name);
    REQUIRE_FIXTURE(folders);
    folders.putLocally(QStringLiteral("a.txt"), "a", kLocalDate);
    folders.putLocally(QStringLiteral("b.txt"), "b", kLocalDate);
    const std::string serverCopy = serverPath(name, QStringLiteral("a.txt")).toStdString();
    bool removed = false;

    // The reaction uses locals by reference. They are declared before run, so they still exist
    // while its destructor stops the worker and runs the main loop.
    WorkerRun run(folders.profile(), folders.transport().password(), {}, [&](WorkerRun &, const WorkerEvent &event) {
        // remove returns true only if the file existed, so the flag also shows that the upload was
        // in place on the server when its event was handled.
        if (describe(event) == QStringLiteral("uploaded: a.txt"))
            removed = std::filesystem::remove(serverCopy);
    });
    ASSERT_TRUE(run.waitForLine(30, kWatching)) << run.lines().join(QLatin1Char('\n')).toStdString();

    EXPECT_TRUE(removed);
    // a.txt has no remoteDate line, and neither an error nor a retry takes its place: b.txt
    // follows in the same pass.
    QStringList expected = {queued(2), queued(2), uploading(QStringLiteral("a.txt"), 2),
                            QStringLiteral("uploaded: a.txt")};
    expected += uploadLines(QStringLiteral("b.txt"), 2);
    expected.append(kWatching);
    EXPECT_EQ(run.lines(), expected);
}

// The local folder goes away after the first pass and comes back unchanged
// during the retry wait: the failed scan leaves the previous scan as it was,
// so the waiting file is ready at once. It goes away once more after the
// upload: that good pass has brought the retry delay back to 5 seconds.
TEST(SyncWorker, FailedScanKeepsThePreviousScanAndAGoodPassResetsTheRetryDelay)
{
    LiveFolders folders(QStringLiteral("worker-failed-scan"));
    REQUIRE_FIXTURE(folders);
    folders.putLocally(QStringLiteral("page.txt"), "page", kLocalDate);
    const std::filesystem::path local = QFile::encodeName(folders.local()).toStdString();
    const std::filesystem::path away = local.string() + ".away";
    QStringList renameFailures;
    const auto moveFolder = [&](const std::filesystem::path &from, const std::filesystem::path &to) {
        std::error_code error;
        // The overload with an error code does not throw. An exception here would leave the
        // reaction in the middle of an event delivery, so failures are collected and checked after
        // the run.
        std::filesystem::rename(from, to, error);
        if (error)
            renameFailures.append(QString::fromStdString(error.message()));
    };

    WorkerRun run(folders.profile(), folders.transport().password(), {},
                  [&](WorkerRun &r, const WorkerEvent &event) {
                      const QString line = describe(event);
                      // The count limits this to the first queued line. The same line comes again
                      // after the retry, and moving the folder away then would take the file from
                      // under its upload.
                      if ((line == queued(1) && r.count(line) == 1) || line == QStringLiteral("uploaded: page.txt"))
                          moveFolder(local, away);
                      else if (line.startsWith(QStringLiteral("status: Waiting to retry")))
                          moveFolder(away, local);
                  });
    ASSERT_TRUE(run.waitForLine(60, kWatching)) << run.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(renameFailures.isEmpty()) << renameFailures.join(QLatin1Char('\n')).toStdString();

    const QStringList lines = run.lines();
    const qsizetype failure = lines.indexOf(QRegularExpression(QStringLiteral("error: .*")));
    ASSERT_GE(failure, 0) << lines.join(QLatin1Char('\n')).toStdString();
    const QString error = lines.at(failure).mid(QStringLiteral("error: ").size());
    // Used for both failures. Without a reset by the good pass between them, the second status
    // would name 10 seconds instead of 5.
    const QStringList retry = {QStringLiteral("error: ") + error,
                               QStringLiteral("status: Waiting to retry | %1 Retrying in 5 seconds. | 0 | failed").arg(error)};

    // Each scan that succeeds before the upload gives one queued line: the first sees page.txt as
    // new, and the one after the retry finds it as the first saw it, so the upload follows without
    // a further wait.
    QStringList expected = {queued(1)};
    expected += retry;
    expected += queued(1);
    expected += uploadLines(QStringLiteral("page.txt"), 1);
    expected += retry;
    // After the second retry the folder is back with the file as it was uploaded, so nothing is
    // queued and the run goes straight to Watching.
    expected.append(kWatching);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(folders.transport().run(QStringLiteral("page.txt")), "page");
}

// A server that refuses the login, in either phase: the error line, then the
// retry status with 5 seconds, then with 10; a stop ends the long wait.
struct RefusedLogin {
    const char *name;
    bool download;
    const char *retryTitle;
};

class SyncWorkerRefusedLogin : public ::testing::TestWithParam<RefusedLogin> {};

TEST_P(SyncWorkerRefusedLogin, RetriesAfter5Then10SecondsAndStopsDuringTheWait)
{
    const RefusedLogin &param = GetParam();
    LiveFolders folders(QString::fromUtf8(param.name));
    REQUIRE_FIXTURE(folders);
    Profile profile = folders.profile();
    if (param.download) {
        folders.putOnServer(QStringLiteral("server.txt"), "from the server", kLocalDate);
        profile.needsDownload = true;
        profile.initialDownloadSelection = DownloadSelection::everything();
    } else {
        // The watch phase needs something to send: an idle folder does not contact the server, and
        // the login would never be refused.
        folders.putLocally(QStringLiteral("new.txt"), "to upload", kLocalDate);
    }
    const QString wrongPassword = QStringLiteral("not-the-password-7f3a");

    // The worker's 10-second wait lasts 3 s here: long enough to tell a stop
    // that ends it from its end.
    WorkerRun run(profile, wrongPassword, {}, {}, SyncWorker::Pacing{std::chrono::milliseconds(300)});
    const QString retry = QStringLiteral("status: ") + QString::fromUtf8(param.retryTitle);
    ASSERT_TRUE(run.waitForLine(60, retry, 2)) << run.lines().join(QLatin1Char('\n')).toStdString();

    const QStringList lines = run.lines();
    QStringList failures;
    // Pairs each error with the line right after it. Stopping one short of the end keeps lines[i +
    // 1] in range, and since the size is signed an empty list gives no round at all.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].startsWith(QStringLiteral("error: ")))
            failures.append(lines[i] + QLatin1Char('\n') + lines[i + 1]);
    }
    ASSERT_EQ(failures.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    // The mark "error: " has seven characters, which mid(7) drops. value(0) gives an empty string
    // if no line matched, and the next check then fails cleanly.
    const QString error = lines.filter(QRegularExpression(QStringLiteral("^error: "))).value(0).mid(7);
    EXPECT_FALSE(error.isEmpty());
    // Error texts are shown to the user, so the password must not appear in them.
    EXPECT_FALSE(error.contains(wrongPassword));
    for (int i = 0; i < 2; ++i) {
        // The first pair must name 5 seconds, the second 10. Both are compared with the first
        // error, so the two refusals have to read alike. Filling all places in one call keeps a
        // percent sign in the error text from being taken for another placeholder.
        EXPECT_EQ(failures[i], QStringLiteral("error: %1\n%2 | %1 Retrying in %3 seconds. | 0 | failed")
                                   .arg(error, retry, QString::number(i == 0 ? 5 : 10)));
    }
    EXPECT_EQ(run.count(QStringLiteral("uploaded: ")) + run.count(QStringLiteral("downloaded: ")), 0);

    // The stop arrives early in the 10-second wait, and ends it.
    const size_t delivered = run.events().size();
    run.stopTask();
    // The whole wait takes 10 times 300 ms, so 3 seconds. Ending within half of that can only come
    // from the stop, provided the wait has just begun.
    EXPECT_TRUE(run.waitFor(1.5, [&] { return run.finished(); }));
    // Delivers what may still be queued, so that an event sent after the stop would show in the
    // count.
    runMainLoopFor(0.2);
    EXPECT_EQ(run.events().size(), delivered);
}

// The last argument names the two cases Watch and Download in place of gtest's running index.
INSTANTIATE_TEST_SUITE_P(Phases, SyncWorkerRefusedLogin,
                         ::testing::Values(RefusedLogin{"worker-refused-watch", false, "Waiting to retry"},
                                           RefusedLogin{"worker-refused-download", true, "Retrying download"}),
                         [](const auto &info) { return std::string(info.param.download ? "Download" : "Watch"); });

TEST(SyncWorker, DownloadReportsEachFileThenTheBaselineAndWatchesWithoutUploadingThem)
{
    LiveFolders folders(QStringLiteral("worker-download"));
    REQUIRE_FIXTURE(folders);
    folders.putOnServer(QStringLiteral("index.html"), "home", kLocalDate);
    folders.putOnServer(QStringLiteral("css/site.css"), "body {}", kLocalDate);
    Profile profile = folders.profile();
    profile.needsDownload = true;
    profile.initialDownloadSelection = DownloadSelection::everything();

    WorkerRun run(profile, folders.transport().password(), {});
    // The second Watching line means that another pass has gone over the downloaded files. Had the
    // baseline missed one of them, that pass would have queued it as new.
    ASSERT_TRUE(run.waitForLine(30, kWatching, 2)) << run.lines().join(QLatin1Char('\n')).toStdString();

    const QStringList lines = run.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), kDownloading);
    const qsizetype baseline = lines.indexOf(QStringLiteral("baseline: css/site.css, index.html"));
    ASSERT_GT(baseline, 0) << lines.join(QLatin1Char('\n')).toStdString();
    // The posted reports come before the awaited baseline.
    const QStringList before = lines.mid(1, baseline - 1);
    QStringList downloaded = before.filter(QStringLiteral("downloaded: "));
    // The test does not depend on the order in which the files arrive, so it sorts them before
    // comparing.
    downloaded.sort();
    EXPECT_EQ(downloaded,
              (QStringList{QStringLiteral("downloaded: css/site.css"), QStringLiteral("downloaded: index.html")}));
    // Activity lines may come between the reports in varying number, so each line is checked by
    // its kind and not by its place.
    for (const QString &line : before)
        EXPECT_TRUE(line.startsWith(QStringLiteral("activity: ")) || line.startsWith(QStringLiteral("downloaded: ")))
            << line.toStdString();
    // From the baseline to the end the sequence is fixed. No queued or uploading line may stand in
    // it, which is what shows that the files just fetched are not sent back.
    EXPECT_EQ(lines.mid(baseline),
              (QStringList{QStringLiteral("baseline: css/site.css, index.html"), QStringLiteral("downloadFinished"),
                           QStringLiteral("activity: Initial download complete. Watching for local changes."),
                           kWatching, kWatching}));
    EXPECT_EQ(folders.localContent(QStringLiteral("css/site.css")), "body {}");
}

// A receiver that stops the worker while it handles an awaited event: the
// run ends, and nothing follows that event.
struct StopInside {
    const char *name;
    bool download;
    const char *stopAt; // the described event the receiver stops at
};

class SyncWorkerStoppedByItsReceiver : public ::testing::TestWithParam<StopInside> {};

TEST_P(SyncWorkerStoppedByItsReceiver, EndsWithoutAnotherEvent)
{
    const StopInside &param = GetParam();
    LiveFolders folders(QString::fromUtf8(param.name));
    REQUIRE_FIXTURE(folders);
    Profile profile = folders.profile();
    // Both files exist in each case: one gives a download something to fetch, the other gives the
    // watch phase something to upload, so the event to stop at does occur.
    folders.putOnServer(QStringLiteral("index.html"), "home", kLocalDate);
    folders.putLocally(QStringLiteral("local.txt"), "local", kLocalDate);
    if (param.download) {
        profile.needsDownload = true;
        profile.initialDownloadSelection = DownloadSelection::everything();
    }
    const QString stopAt = QString::fromUtf8(param.stopAt);

    WorkerRun run(profile, folders.transport().password(), {}, [stopAt](WorkerRun &r, const WorkerEvent &event) {
        if (describe(event) == stopAt)
            r.stop();
    });
    // The reaction has already called stop, so the run must end by itself; reaching 30 seconds
    // would mean that stopping from inside the handler left the worker hanging.
    ASSERT_TRUE(run.waitFor(30, [&] { return run.finished(); })) << run.lines().join(QLatin1Char('\n')).toStdString();
    // Keeps the loop running after the end, so that a late event would still be recorded and would
    // take the last place.
    runMainLoopFor(0.3);
    ASSERT_FALSE(run.lines().isEmpty());
    EXPECT_EQ(run.lines().last(), stopAt) << run.lines().join(QLatin1Char('\n')).toStdString();
    // The last line alone would not reveal that the same event had been delivered twice.
    EXPECT_EQ(run.count(stopAt), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Events, SyncWorkerStoppedByItsReceiver,
    ::testing::Values(StopInside{"worker-stop-finished", true, "downloadFinished"},
                      StopInside{"worker-stop-downloading", true,
                                 "status: Downloading | Copying server files into your local folder… | 0"},
                      StopInside{"worker-stop-queued", false,
                                 "status: Changes queued | Waiting for files to finish saving… | 1"},
                      StopInside{"worker-stop-uploading", false, "status: Uploading | local.txt | 1"},
                      StopInside{"worker-stop-uploaded", false, "uploaded: local.txt"}),
    [](const auto &info) {
        // The name is a char pointer, and adding the 12 characters of the prefix skips it:
        // "worker-stop-finished" leaves "finished", which becomes "Finished". gtest allows no
        // hyphens in such names. Each name in the list must begin with this prefix, or the pointer
        // lands in the wrong place.
        std::string name = info.param.name + std::string("worker-stop-").size();
        name[0] = char(std::toupper(name[0]));
        return name;
    });

TEST(SyncWorker, StopDuringAnUploadEndsTheCurlRunAndTheWorkerWithoutAnotherEvent)
{
    const QString name = QStringLiteral("worker-stop-upload");
    LiveFolders folders(name);
    REQUIRE_FIXTURE(folders);
    // 24 MiB at the fixture's 2 MiB/s: about 12 seconds unless stopped.
    folders.putLocally(QStringLiteral("big.bin"), QByteArray(24 * 1024 * 1024, 'A'), kLocalDate);

    WorkerRun run(folders.profile(), folders.transport().password(), {});
    ASSERT_TRUE(run.waitForLine(30, QStringLiteral("status: Uploading | big.bin")));
    // Lets the transfer get under way, so that the stop meets a running upload: at 2 MiB/s, half a
    // second covers about 1 of the 24 MiB.
    runMainLoopFor(0.5);
    const size_t delivered = run.events().size();

    // The task alone: the worker cancels its transfer itself.
    run.stopTask();
    // Five seconds is well below the 11 or so that the rest of the transfer would need, so ending
    // in time means that it was cut off.
    EXPECT_TRUE(run.waitFor(5, [&] { return run.finished(); }));
    // stopTask leaves the control alone, so if it is stopped now, the worker has cancelled it.
    EXPECT_TRUE(run.control()->stopped());
    runMainLoopFor(0.2);
    EXPECT_EQ(run.events().size(), delivered) << run.lines().join(QLatin1Char('\n')).toStdString();
    // The upload was cut off, so nothing may stand under the final name: a visitor of the site
    // must not meet half a file.
    EXPECT_FALSE(std::filesystem::exists(serverPath(name, QStringLiteral("big.bin")).toStdString()));
}
