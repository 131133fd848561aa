// Worker reports: what each one changes, what a failed save does, and that
// nothing a stopped or replaced job reports reaches the model.

#include "AppModelTesting.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "engine/AppModel.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Given to the constructor and to save() alike, so the save has no new password to store in a
// keyring.
const QString kPassword = QStringLiteral("secret");

// A saved, switched-on profile whose job the test drives by hand.
struct DrivenProfile {
    // The order of these members matters. The profile needs the folder and the model needs both,
    // and since members are destroyed in reverse, the model is gone before its folder is.
    ModelFolder folder;
    Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    // The password is filed under profile.id before the constructor body runs, so an adjust
    // function must leave the id alone.
    AppModel model{false, folder.store(), {{profile.id, kPassword}}};
    QUuid generation;
    // Delivers an event as the worker of the job named by generation. It stays tied to that job
    // even after another one has been installed.
    std::function<void(const WorkerEvent &)> report;

    // The adjustment is made before the first save, so the store holds the adjusted profile from
    // the start. The reporting function is fetched last because it needs the generation of the
    // installed job.
    explicit DrivenProfile(const std::function<void(Profile &)> &adjust = {})
    {
        if (adjust)
            adjust(profile);
        model.save(profile, kPassword, Baseline());
        generation = AppModelTesting::installJob(model, profile.id);
        report = AppModelTesting::workerEvents(model, profile.id, generation);
    }
    // Stops the job while the folder still exists; the members are only destroyed after this body.
    ~DrivenProfile() { model.shutdown(); }

    const QUuid &id() const { return profile.id; }
    ProfileStatus status() const { return model.status(profile.id); }
};

// Events for the two tests in which nothing may have an effect. Their values differ from what
// those tests set up, so each would leave a trace: the empty baseline, for instance, would wipe
// the recorded first.txt. A new kind of event belongs in this list too.
QList<WorkerEvent> everyKindOfEvent()
{
    return {
        WorkerEvent::status(QStringLiteral("Uploading"), QStringLiteral("late.txt"), 3),
        WorkerEvent::activity(QStringLiteral("Initial download complete. Watching for local changes."), false),
        WorkerEvent::uploaded(QStringLiteral("late.txt"), Fingerprint{5, 50, 500}),
        WorkerEvent::baseline(Baseline{}),
        WorkerEvent::downloaded(QStringLiteral("late.txt"), Fingerprint{5, 50, 500}),
        WorkerEvent::remoteDate(QStringLiteral("late.txt"), 700.0),
        WorkerEvent::downloadFinished(),
    };
}

TEST(AppModelReports, EventsAfterTheJobStoppedChangeNothing)
{
    DrivenProfile driven;
    // Gives the profile something to lose: a recorded file, a count of one and a log line. Against
    // an empty profile some of the late events would go unnoticed.
    driven.report(WorkerEvent::uploaded(QStringLiteral("first.txt"), Fingerprint{1, 10, 100}));
    driven.model.toggle(driven.id()); // pause: the job stops
    ASSERT_FALSE(driven.model.running(driven.id()));

    // The snapshots are taken after the pause, because pausing itself changes the saved profile,
    // the status and the log.
    const QByteArray fileBefore = readFile(driven.folder.stateFile());
    const SavedState stateBefore = AppModelTesting::state(driven.model);
    const ProfileStatus statusBefore = driven.status();
    const QList<Profile> profilesBefore = driven.model.profiles();

    for (const WorkerEvent &late : everyKindOfEvent())
        driven.report(late);

    EXPECT_EQ(readFile(driven.folder.stateFile()), fileBefore);
    EXPECT_EQ(AppModelTesting::state(driven.model), stateBefore);
    EXPECT_EQ(driven.model.profiles(), profilesBefore);
    const ProfileStatus after = driven.status();
    EXPECT_EQ(after.title, statusBefore.title);
    // A late "uploaded" event that got through would raise this from 1 to 2.
    EXPECT_EQ(after.uploaded, statusBefore.uploaded);
    EXPECT_EQ(after.activity.size(), statusBefore.activity.size());
    EXPECT_FALSE(driven.model.running(driven.id()));
}

// Here the profile does have a running job, so asking whether one runs is not enough: a report
// must also carry the generation of the current job.
TEST(AppModelReports, EventsOfAReplacedJobAreDropped)
{
    DrivenProfile driven;
    // A copy that keeps reporting for the first job after the next line has replaced it.
    const auto stale = driven.report;
    const QUuid current = AppModelTesting::installJob(driven.model, driven.id());
    ASSERT_NE(current, driven.generation);
    const SavedState stateBefore = AppModelTesting::state(driven.model);

    for (const WorkerEvent &late : everyKindOfEvent())
        stale(late);

    EXPECT_EQ(AppModelTesting::state(driven.model), stateBefore);
    // The stale status event would have turned this into "Uploading".
    EXPECT_EQ(driven.status().title, QStringLiteral("Paused"));
    // An accepted downloadFinished event would restart the profile and give it yet another
    // generation.
    EXPECT_EQ(AppModelTesting::generation(driven.model, driven.id()), current);
}

TEST(AppModelReports, StatusReportsSetTheirFailedMarkAndSaveNothing)
{
    // The mark is the report's own, whatever its title says.
    struct Case {
        const char *title;
        bool failed;
    };
    // "Waiting to retry" appears once as failed and once as not failed, so a mark worked out from
    // the title could not satisfy both rows.
    const Case cases[] = {
        {"Waiting to retry", true}, {"Watching", false},         {"Retrying download", true},
        {"Uploading", false},       {"Waiting to retry", false}, {"Changes queued", true},
    };
    DrivenProfile driven;
    // Any write of the state file would fail now and show up in the log.
    driven.folder.breakStateFile();
    for (const Case &c : cases) {
        driven.report(WorkerEvent::status(QString::fromUtf8(c.title), QStringLiteral("detail"), 4, c.failed));
        const ProfileStatus status = driven.status();
        EXPECT_EQ(status.title, QString::fromUtf8(c.title));
        EXPECT_EQ(status.failed, c.failed) << c.title;
        EXPECT_EQ(status.pending, 4);
        EXPECT_FALSE(status.active);
    }
    EXPECT_TRUE(errorLines(driven.model, driven.id()).isEmpty());
    // A failed save stops the job, as FailedSaveStopsTheJobAndNeedsAttention shows, so a job that
    // still runs is a second sign that nothing was written.
    EXPECT_TRUE(driven.model.running(driven.id()));
}

TEST(AppModelReports, UploadCountsLogsAndSavesWithoutPendingBelowZero)
{
    DrivenProfile driven;
    // No status has announced pending files, so the count stands at 0. Counting this upload off
    // must leave it at 0 and not at -1.
    driven.report(WorkerEvent::uploaded(QStringLiteral("a.txt"), Fingerprint{1, 10, 100}));

    const ProfileStatus status = driven.status();
    EXPECT_EQ(status.uploaded, 1);
    EXPECT_EQ(status.pending, 0);
    EXPECT_TRUE(status.lastUpload);
    // The newest entry comes first. value(0) gives an empty string for an empty log, so the
    // comparison fails without reading out of range.
    EXPECT_EQ(activityTexts(driven.model, driven.id()).value(0), QStringLiteral("Uploaded a.txt"));
    // The extra parentheses around the expected value are needed: the macro would otherwise split
    // its arguments at the commas inside the braces.
    EXPECT_EQ(driven.folder.store().load().baselines.value(uuidText(driven.id())),
              (Baseline{{QStringLiteral("a.txt"), Fingerprint{1, 10, 100}}}));
}

TEST(AppModelReports, FirstServerDateCreatesTheDatesOfTheFile)
{
    DrivenProfile driven;
    // remoteDates is optional, and a file saved without server dates has none at all. This start
    // is what makes the later check show that the first date creates the map.
    ASSERT_FALSE(driven.folder.store().load().remoteDates);
    driven.report(WorkerEvent::remoteDate(QStringLiteral("a.txt"), 123.5));
    const SavedState file = driven.folder.store().load();
    ASSERT_TRUE(file.remoteDates);
    EXPECT_EQ(file.remoteDates->value(uuidText(driven.id())), (RemoteDates{{QStringLiteral("a.txt"), 123.5}}));
}

// Handed to DrivenProfile as its adjustment, so the profile already owes a download when it is
// first saved.
void owesDownload(Profile &profile)
{
    DownloadSelection everything;
    everything.set(QString(), true);
    profile.initialDownloadSelection = everything;
    profile.needsDownload = true;
}

TEST(AppModelReports, FinishedDownloadIsSavedAndRestartsWithAServerCheck)
{
    DrivenProfile driven(owesDownload);
    driven.report(WorkerEvent::downloadFinished());

    // Checked in memory here and in the file on the next line; a flag cleared only in memory would
    // bring the download back at the next launch.
    EXPECT_FALSE(driven.model.profile(driven.id())->needsDownload);
    EXPECT_FALSE(driven.folder.store().load().profiles.first().needsDownload);
    ASSERT_TRUE(driven.model.running(driven.id()));
    // The finished job has been replaced, which makes driven.report a stale reporter. The last
    // step of this test relies on that.
    EXPECT_NE(AppModelTesting::generation(driven.model, driven.id()), driven.generation);
    EXPECT_EQ(driven.status().title, QStringLiteral("Checking server"));
    EXPECT_EQ(activityTexts(driven.model, driven.id()).value(0),
              QStringLiteral("Checking for newer server files before watching resumes."));

    // The finished worker's closing line never reaches the log.
    driven.report(WorkerEvent::activity(QStringLiteral("Initial download complete. Watching for local changes."), false));
    // The one entry is the new job's check; an accepted closing line would make it two.
    EXPECT_EQ(activityTexts(driven.model, driven.id()).size(), 1);
}

TEST(AppModelReports, FailedSaveStopsTheJobAndNeedsAttention)
{
    DrivenProfile driven(owesDownload);
    // Broken only after the constructor, whose own save has to succeed.
    driven.folder.breakStateFile();
    driven.report(WorkerEvent::downloadFinished());

    EXPECT_FALSE(driven.model.running(driven.id()));
    // The finished download stays finished in memory although the write failed. This differs from
    // AppModel::save(), which puts the old profile back when it cannot write.
    EXPECT_FALSE(driven.model.profile(driven.id())->needsDownload);
    const ProfileStatus status = driven.status();
    EXPECT_EQ(status.title, QStringLiteral("Needs attention"));
    EXPECT_TRUE(status.detail.startsWith(QStringLiteral("Could not save sync state: "))) << status.detail.toStdString();
    EXPECT_TRUE(status.failed);
    EXPECT_FALSE(status.active);
    ASSERT_FALSE(status.activity.isEmpty());
    EXPECT_EQ(status.activity.first().text, status.detail);
    EXPECT_TRUE(status.activity.first().error);
    // The failure is told through the status and the log alone; a background save does not raise
    // the model's alert.
    EXPECT_FALSE(driven.model.alert());
}

} // namespace
