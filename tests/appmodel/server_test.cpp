// Reviews against the loopback fixture (run under with_fixture.sh): the
// server check finds a newer server copy, and the review download replaces
// the local file.

#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "engine/AppModel.h"
#include "model/Scan.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// A server folder of the test's own below "/site" holding one file newer
// than its local copy, and a switched-on profile over both whose saved
// baseline is the local copy.
class NewerServerCopy : public ::testing::Test {
protected:
    // Leaves the model with its server check finished and one review waiting. After a skip or a
    // failed assertion here the test body does not run, but TearDown still does, so it has to cope
    // with members that were not set yet.
    void SetUp() override
    {
        const QString site = qEnvironmentVariable("FTP_FIXTURE_SITE");
        if (site.isEmpty())
            GTEST_SKIP() << "needs the fixture (with_fixture.sh)";
        // The same name serves twice: below the fixture's folder on disk, and below "/site/" as
        // the profile's remote folder. The fresh UUID keeps tests and repeated runs apart.
        const QString name = QStringLiteral("appmodel-") + uuidText(QUuid::createUuid());
        m_serverFolder = site + QLatin1Char('/') + name;
        writeFile(m_serverFolder + QStringLiteral("/page.txt"), QByteArrayLiteral("server version"));
        setModified(m_serverFolder + QStringLiteral("/page.txt"), double(QDateTime::currentSecsSinceEpoch() - 60));

        m_profile = offlineProfile(m_folder.localFolder(QStringLiteral("site")));
        m_profile.port = qEnvironmentVariable("FTP_FIXTURE_PORT").toInt();
        m_profile.username = qEnvironmentVariable("FTP_FIXTURE_USER");
        m_profile.remoteFolder = QStringLiteral("/site/") + name;
        m_profile.enabled = true;
        writeFile(localFile(), QByteArrayLiteral("local version"));
        // Both dates are in seconds since 1970, so 1000 lies decades before the server copy's "a
        // minute ago". It has to be set before the scan below, which takes the file as it is now
        // for the baseline.
        setModified(localFile(), 1000);

        m_model = std::make_unique<AppModel>(false, m_folder.store(),
                                             QMap<QUuid, QString>{{m_profile.id, qEnvironmentVariable("FTP_FIXTURE_PASSWORD")}});
        m_model->save(m_profile, qEnvironmentVariable("FTP_FIXTURE_PASSWORD"), scan(m_profile));
        // Waiting for either outcome ends the wait as soon as the check fails, and the assertion
        // after it then prints the reason instead of a bare timeout.
        ASSERT_TRUE(waitFor(15, [&] {
            return m_model->reviews().contains(id()) || m_model->checkFailures().contains(id());
        })) << "no outcome of the server check";
        ASSERT_TRUE(m_model->reviews().contains(id())) << m_model->checkFailures().value(id()).toStdString();
    }

    // The model stops first, so that none of its work still uses the server folder while that is
    // deleted.
    void TearDown() override
    {
        if (m_model)
            m_model->shutdown();
        // After a skip the path is empty, and an empty QDir means the working directory, which
        // removeRecursively() would then delete.
        if (!m_serverFolder.isEmpty())
            QDir(m_serverFolder).removeRecursively();
    }

    QUuid id() const { return m_profile.id; }
    QString localFile() const { return m_profile.localFolder + QStringLiteral("/page.txt"); }

    ModelFolder m_folder;
    QString m_serverFolder;
    Profile m_profile;
    // Declared last and so destroyed first, while the folder that holds its store and the local
    // files still exists.
    std::unique_ptr<AppModel> m_model;
};

TEST_F(NewerServerCopy, ApprovedReviewInstallsTheServerCopyThenWatches)
{
    AppModel &model = *m_model;
    const RemoteReview review = model.reviews().value(id());
    ASSERT_EQ(review.changes.size(), 1);
    // The local file still equals the baseline saved in SetUp, so only the server side counts as
    // changed.
    EXPECT_FALSE(review.changes.first().bothChanged);
    EXPECT_EQ(model.presentedReview(), review);

    model.resolveReview(id(), {QStringLiteral("page.txt")});
    // Nothing has run the event loop since resolveReview(), so this status and the withdrawn
    // review come from the call itself, not from a report of the download.
    EXPECT_EQ(model.status(id()).title, QStringLiteral("Downloading server changes"));
    EXPECT_EQ(model.status(id()).detail, QStringLiteral("Replacing 1 selected local files, with backups."));
    EXPECT_FALSE(model.presentedReview());

    ASSERT_TRUE(waitFor(15, [&] { return model.status(id()).title == QStringLiteral("Watching"); }))
        << model.status(id()).title.toStdString() << ": " << model.status(id()).detail.toStdString();
    EXPECT_EQ(readFile(localFile()), QByteArrayLiteral("server version"));
    EXPECT_EQ(model.status(id()).uploaded, 0);
    EXPECT_TRUE(activityTexts(model, id()).contains(
        QStringLiteral("Downloaded newer server copy: page.txt (previous local copy backed up)")));

    // Read back from the store rather than asked of the model. The baseline must match the file as
    // downloaded, and the saved server date must be the one the review showed.
    const SavedState saved = m_folder.store().load();
    EXPECT_EQ(saved.baselines.value(uuidText(id())), scan(m_profile));
    EXPECT_EQ(saved.remoteDates->value(uuidText(id())),
              (RemoteDates{{QStringLiteral("page.txt"), review.changes.first().remoteDate}}));
}

TEST_F(NewerServerCopy, FailedSaveDuringTheReviewDownloadIsReportedOnceAndEndsIt)
{
    AppModel &model = *m_model;
    model.resolveReview(id(), {QStringLiteral("page.txt")});
    // The download's reports reach the model only once the event loop runs,
    // so every one of their saves fails.
    m_folder.breakStateFile();

    ASSERT_TRUE(waitFor(15, [&] { return model.status(id()).title == QStringLiteral("Needs attention"); }))
        << model.status(id()).title.toStdString();
    // Let anything that would follow the failure arrive.
    waitFor(1, [] { return false; });

    const ProfileStatus status = model.status(id());
    EXPECT_TRUE(status.detail.startsWith(QStringLiteral("Could not save sync state: "))) << status.detail.toStdString();
    // Comparing the whole list proves that the failure was logged once, although later reports of
    // the same download could not be saved either.
    EXPECT_EQ(errorLines(model, id()), QStringList{status.detail});
    // Activity lists run from newest to oldest, so index 0 being the failure shows that nothing
    // was logged after it. On an empty list value(0) gives an empty string instead of crashing.
    EXPECT_EQ(activityTexts(model, id()).value(0), status.detail);
    EXPECT_FALSE(activityTexts(model, id()).contains(
        QStringLiteral("Downloaded newer server copy: page.txt (previous local copy backed up)")));
    // A failed save ends the job, unlike the changed local file in the next test, where the job
    // stays and the check can be retried.
    EXPECT_FALSE(model.running(id()));
    EXPECT_FALSE(model.checkFailures().contains(id()));
}

TEST_F(NewerServerCopy, LocalEditAfterTheComparisonStopsTheReviewDownloadUntilTheCheckIsRetried)
{
    AppModel &model = *m_model;
    // A new size under the old date: still older than the server copy.
    writeFile(localFile(), QByteArrayLiteral("edited after the comparison"));
    // The text grows from 13 to 27 bytes while the date goes back to 1000, so the date alone would
    // not give the edit away.
    setModified(localFile(), 1000);
    model.resolveReview(id(), {QStringLiteral("page.txt")});

    ASSERT_TRUE(waitFor(15, [&] { return model.checkFailures().contains(id()); }))
        << model.status(id()).title.toStdString() << ": " << model.status(id()).detail.toStdString();
    const QString failure = model.checkFailures().value(id());
    EXPECT_EQ(failure, QStringLiteral("page.txt changed locally after the comparison. Review it again before "
                                      "replacing it."));
    const ProfileStatus status = model.status(id());
    EXPECT_EQ(status.title, QStringLiteral("Server check needs attention"));
    // The status adds advice to the failure text, while the error line in the activity, checked
    // below, holds the failure alone.
    EXPECT_EQ(status.detail,
              failure + QStringLiteral(" Uploads remain paused. Retry the server check to review the latest versions."));
    EXPECT_TRUE(status.failed);
    EXPECT_EQ(errorLines(model, id()), QStringList{failure});
    EXPECT_EQ(readFile(localFile()), QByteArrayLiteral("edited after the comparison"));
    // The job stays without a task: nothing watches and nothing retries.
    EXPECT_TRUE(model.running(id()));
    EXPECT_FALSE(activityTexts(model, id()).contains(QStringLiteral("Watching started.")));

    model.retryCheck(id());
    // Checked before the event loop runs again: retryCheck() itself drops the old failure, so the
    // wait below cannot be satisfied by it.
    EXPECT_FALSE(model.checkFailures().contains(id()));
    EXPECT_EQ(model.status(id()).title, QStringLiteral("Checking server"));
    EXPECT_EQ(activityTexts(model, id()).value(0),
              QStringLiteral("Checking for newer server files before watching resumes."));
    // The server copy was never acknowledged: it is offered again, now as
    // changed on both sides.
    ASSERT_TRUE(waitFor(15, [&] { return model.reviews().contains(id()) || model.checkFailures().contains(id()); }));
    ASSERT_TRUE(model.reviews().contains(id())) << model.checkFailures().value(id()).toStdString();
    // The baseline still describes the 13-byte file from SetUp, so the edit now counts as a local
    // change beside the newer server copy.
    EXPECT_TRUE(model.reviews().value(id()).changes.value(0).bothChanged);
}

} // namespace
