// Reviews of newer server files: which one is offered, the decisions, and
// skipping or failing the server check.

#include "AppModelTesting.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "engine/AppModel.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Filed for each identifier before the model is built, so saving the profiles needs no keyring.
const QString kPassword = QStringLiteral("secret");

// The fingerprint is the same for each change, because these tests tell changes apart by path and
// server date only.
RemoteChange change(const char *path, RemoteDate date)
{
    return RemoteChange{QString::fromUtf8(path), Fingerprint{1, 10, 100}, date, false};
}

// Saved, switched-off profiles in one model.
struct Profiles {
    // Declared before the model so that it is destroyed after it; the model's store lies in this
    // folder.
    ModelFolder folder;
    QList<Profile> list;
    // Held by pointer because the passwords must be gathered in the constructor body before the
    // model can be built.
    std::unique_ptr<AppModel> model;

    // The caller picks the identifiers, so a test can decide how their texts sort. Each profile
    // gets a local folder named after its identifier, which keeps profiles from meeting the
    // refusal to share a folder.
    explicit Profiles(const QList<QUuid> &ids)
    {
        QMap<QUuid, QString> passwords;
        for (const QUuid &id : ids) {
            Profile profile = offlineProfile(folder.localFolder(uuidText(id)));
            profile.id = id;
            list.append(profile);
            passwords.insert(id, kPassword);
        }
        model = std::make_unique<AppModel>(false, folder.store(), passwords);
        for (const Profile &profile : std::as_const(list))
            model->save(profile, kPassword, Baseline());
    }
    ~Profiles() { model->shutdown(); }

    // The profile's server check found these changes.
    void checkFinds(const QUuid &id, const QList<RemoteChange> &changes)
    {
        // A check can only finish for a profile that has a job, so a fresh one is installed first.
        // The result is then handed in directly, and the test needs no server.
        AppModelTesting::installJob(*model, id);
        AppModelTesting::finishCheck(*model, id, changes, kPassword);
    }
};

TEST(AppModelReviews, PendingReviewsAreOfferedInTheOrderOfTheIdentifierText)
{
    // Upper-case text order, which is not the order of QUuid's own
    // comparison when the variants differ.
    const QUuid shown = QUuid::createUuid();
    // The first digits, 0 and 1, settle the text order and put this one first. The fourth groups,
    // c000 and 8000, hold the differing variants.
    const QUuid early(QStringLiteral("00000000-0000-4000-c000-000000000001"));
    const QUuid late(QStringLiteral("10000000-0000-4000-8000-000000000001"));
    ASSERT_TRUE(uuidText(early) < uuidText(late));
    Profiles profiles({shown, early, late});
    AppModel &model = *profiles.model;

    profiles.checkFinds(shown, {change("a.txt", 100)});
    ASSERT_TRUE(model.presentedReview());
    EXPECT_EQ(model.presentedReview()->id, shown);
    EXPECT_EQ(model.selection(), shown);
    EXPECT_EQ(model.status(shown).title, QStringLiteral("Review remote changes"));
    EXPECT_EQ(model.status(shown).detail, QStringLiteral("1 newer server files found. Uploads are paused until you "
                                                         "choose which versions to keep."));
    EXPECT_EQ(activityTexts(model, shown).value(0), QStringLiteral("Found 1 newer server files. Waiting for your review."));

    // Found while another review is shown: they wait.
    profiles.checkFinds(late, {change("b.txt", 100)});
    // Handed in after "late", so offering reviews in order of arrival would pick the wrong one
    // below.
    profiles.checkFinds(early, {change("c.txt", 100)});
    EXPECT_EQ(model.presentedReview()->id, shown);
    EXPECT_EQ(model.reviews().size(), 3);

    // Deciding the shown one offers the first by identifier text.
    model.resolveReview(shown, {});
    ASSERT_TRUE(model.presentedReview());
    EXPECT_EQ(model.presentedReview()->id, early);
    EXPECT_EQ(model.selection(), early);
    EXPECT_FALSE(model.reviews().contains(shown));
    // Deciding with nothing ticked leaves no file to fetch, and the profile goes on to watching.
    EXPECT_EQ(activityTexts(model, shown).value(0), QStringLiteral("Watching started."));

    // "Stay paused" offers none of the others.
    model.pauseReview(early);
    EXPECT_FALSE(model.presentedReview());
    EXPECT_FALSE(model.running(early));
    // Staying paused also switches the profile off, where deciding a review keeps it running.
    EXPECT_FALSE(model.profile(early)->enabled);
    // Its review is still waiting although it is not shown, so openReview() can bring it up next.
    EXPECT_TRUE(model.reviews().contains(late));

    model.openReview(late);
    EXPECT_EQ(model.presentedReview()->id, late);
    // The review of this profile ended with the pause. Asking for it shows nothing and also takes
    // away the one that was on show.
    model.openReview(early);
    EXPECT_FALSE(model.presentedReview());
}

TEST(AppModelReviews, UntickedFilesAreAcknowledgedAndSaved)
{
    const QUuid id = QUuid::createUuid();
    Profiles profiles({id});
    profiles.checkFinds(id, {change("a.txt", 100), change("b.txt", 200)});
    // An empty list means that no server file was ticked, so both changes count as seen and their
    // dates go into the file.
    profiles.model->resolveReview(id, {});

    const SavedState file = profiles.folder.store().load();
    ASSERT_TRUE(file.remoteDates);
    EXPECT_EQ(file.remoteDates->value(uuidText(id)),
              (RemoteDates{{QStringLiteral("a.txt"), 100.0}, {QStringLiteral("b.txt"), 200.0}}));
    EXPECT_TRUE(profiles.model->running(id));
    EXPECT_FALSE(profiles.model->presentedReview());
}

TEST(AppModelReviews, DecisionThatCannotBeSavedAcknowledgesNothing)
{
    const QUuid id = QUuid::createUuid();
    Profiles profiles({id});
    AppModel &model = *profiles.model;
    // A date acknowledged earlier, which must survive as it is.
    profiles.checkFinds(id, {change("old.txt", 50)});
    model.resolveReview(id, {});
    // The first decision has left the profile watching; this sends it back to checking, as when a
    // user asks for another comparison.
    model.retryCheck(id);
    profiles.checkFinds(id, {change("a.txt", 100), change("b.txt", 200)});
    // Holds old.txt with date 50 as the only acknowledged file. The failed decision must lead back
    // to exactly this.
    const SavedState before = AppModelTesting::state(model);

    profiles.folder.breakStateFile();
    // a.txt is ticked and b.txt is not, so b.txt's date 200 is what this decision would have
    // acknowledged had it been saved.
    model.resolveReview(id, {QStringLiteral("a.txt")});
    ASSERT_TRUE(model.alert());
    EXPECT_TRUE(model.alert()->startsWith(QStringLiteral("Cannot save the file"))) << model.alert()->toStdString();
    // The review stays open and on show, so the same decision can be made again once the file can
    // be written.
    EXPECT_TRUE(model.reviews().contains(id));
    ASSERT_TRUE(model.presentedReview());
    EXPECT_EQ(model.presentedReview()->id, id);
    EXPECT_EQ(AppModelTesting::state(model).remoteDates, before.remoteDates);

    // "Stay paused" then saves, and b.txt stays unacknowledged.
    profiles.folder.repairStateFile();
    // Cleared so that the check after pauseReview() sees only what that call reports.
    model.setAlert(std::nullopt);
    model.pauseReview(id);
    EXPECT_FALSE(model.alert());
    // Read from the file after a later save that worked: had 200 for b.txt been left in memory,
    // this save would have written it.
    EXPECT_EQ(profiles.folder.store().load().remoteDates->value(uuidText(id)),
              (RemoteDates{{QStringLiteral("old.txt"), 50.0}}));
}

TEST(AppModelReviews, SkippingTheCheckNeedsARunningJob)
{
    const QUuid id = QUuid::createUuid();
    Profiles profiles({id});
    AppModel &model = *profiles.model;

    // The profile was saved switched off and has no job, so the call must do nothing: no start, no
    // log line, no alert.
    model.startWithoutCheck(id);
    EXPECT_FALSE(model.running(id));
    EXPECT_TRUE(model.status(id).activity.isEmpty());
    EXPECT_EQ(model.status(id).title, QStringLiteral("Paused"));
    EXPECT_FALSE(model.alert());
}

TEST(AppModelReviews, SkippingTheCheckDiscardsTheReviewAndWatches)
{
    const QUuid id = QUuid::createUuid();
    Profiles profiles({id});
    AppModel &model = *profiles.model;
    profiles.checkFinds(id, {change("a.txt", 100)});
    // Remembered to show that skipping replaces the job; late reports of the reviewed one are then
    // dropped by their generation.
    const QUuid reviewed = AppModelTesting::generation(model, id);

    model.startWithoutCheck(id);
    EXPECT_TRUE(model.running(id));
    EXPECT_NE(AppModelTesting::generation(model, id), reviewed);
    EXPECT_FALSE(model.reviews().contains(id));
    EXPECT_FALSE(model.presentedReview());
    const QStringList log = activityTexts(model, id);
    // The newest line comes first, so the note about skipping was logged after "Watching started."
    EXPECT_EQ(log.value(0), QStringLiteral("Server comparison skipped by your choice; pending local edits may replace "
                                           "remote copies."));
    EXPECT_EQ(log.value(1), QStringLiteral("Watching started."));
}

TEST(AppModelReviews, UnreachableServerFailsTheCheckAndRetries)
{
    const QUuid id = QUuid::createUuid();
    Profiles profiles({id});
    AppModel &model = *profiles.model;
    // This starts a real check. The profile's server is a closed port, so the failure comes from
    // the connection and is not handed in by the test.
    model.toggle(id);
    ASSERT_TRUE(model.running(id));

    // The outcome arrives through the event queue after an attempt to connect, hence the generous
    // limit.
    ASSERT_TRUE(waitFor(20, [&] { return model.checkFailures().contains(id); }));
    const QString failure = model.checkFailures().value(id);
    const ProfileStatus status = model.status(id);
    EXPECT_EQ(status.title, QStringLiteral("Server check needs attention"));
    EXPECT_EQ(status.detail, failure + QStringLiteral(" Uploads remain paused; the check will retry automatically."));
    EXPECT_TRUE(status.failed);
    // Failed and active at once: the job is still alive and will try again by itself, unlike a
    // refused start, which has no job.
    EXPECT_TRUE(status.active);
    // The log gets the plain failure; the sentence about retrying belongs only to the status
    // detail.
    EXPECT_EQ(errorLines(model, id), QStringList{failure});
    EXPECT_TRUE(model.running(id));

    // Retrying starts afresh: the failure goes with the old job.
    model.retryCheck(id);
    // Read straight after the call, before events are run again, so the new job's own failure
    // cannot be here yet.
    EXPECT_FALSE(model.checkFailures().contains(id));
    EXPECT_EQ(activityTexts(model, id).value(0), QStringLiteral("Checking for newer server files before watching resumes."));
}

} // namespace
