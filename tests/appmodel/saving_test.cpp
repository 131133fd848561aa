// Saving, pausing and resuming profiles, and what a failed write of the
// state file leaves in memory.

#include "AppModelTesting.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "engine/AppModel.h"
#include "model/Errors.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Known to the models that are given a password map. The test without a keyring service leaves the
// map out, which makes the same text a new password.
const QString kPassword = QStringLiteral("secret");

// Builds a selection in which just the given paths are ticked, relative to the profile's folder,
// as in selecting({"docs"}).
DownloadSelection selecting(std::initializer_list<const char *> paths)
{
    DownloadSelection selection;
    for (const char *path : paths)
        selection.set(QString::fromUtf8(path), true);
    return selection;
}

// A store that already holds one switched-off profile with a baseline and
// recorded server dates, and a model over it.
struct SavedProfile {
    ModelFolder folder;
    // Its initial value uses the folder, so the folder must stay declared above it.
    Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));

    // Writes the state through the store without a model, because saving a profile alone would not
    // record server dates.
    SavedProfile()
    {
        SavedState state;
        state.profiles = {profile};
        // One file lies in docs and one in img, so a selection of "docs" keeps exactly one entry
        // of the baseline and one of the dates.
        state.baselines.insert(uuidText(profile.id), Baseline{{QStringLiteral("docs/a.txt"), Fingerprint{1, 10, 100}},
                                                              {QStringLiteral("img/b.png"), Fingerprint{2, 20, 200}}});
        state.remoteDates = QMap<QString, RemoteDates>{
            {uuidText(profile.id), RemoteDates{{QStringLiteral("docs/a.txt"), 500.0}, {QStringLiteral("img/b.png"), 600.0}}}};
        folder.store().save(state);
    }

    QMap<QUuid, QString> passwords() const { return {{profile.id, kPassword}}; }
};

TEST(AppModelSaving, FailedWriteRestoresProfilesAndSavedStateInMemory)
{
    SavedProfile saved;
    AppModel model(false, saved.folder.store(), saved.passwords());
    // Both snapshots are taken before the file is broken and serve for the two failing saves,
    // which must each leave the model as it was.
    const QList<Profile> profilesBefore = model.profiles();
    const SavedState stateBefore = AppModelTesting::state(model);
    saved.folder.breakStateFile();

    // An edit that changes the sync contents and brings a fresh baseline
    // touches every part of the saved state.
    Profile edited = saved.profile;
    edited.name = QStringLiteral("Renamed");
    // Had the write worked, this would have dropped the img entries from baseline and dates and
    // owed a download, on top of the new name and baseline. The rollback has to cover all of that.
    edited.syncSelection = selecting({"docs"});
    EXPECT_THROW(model.save(edited, kPassword, Baseline{{QStringLiteral("docs/new.txt"), Fingerprint{3, 30, 300}}}),
                 Error);
    EXPECT_EQ(model.profiles(), profilesBefore);
    EXPECT_EQ(AppModelTesting::state(model), stateBefore);

    // A new profile is not appended either.
    const Profile added = offlineProfile(saved.folder.localFolder(QStringLiteral("other")));
    EXPECT_THROW(model.save(added, kPassword, Baseline()), Error);
    EXPECT_EQ(model.profiles(), profilesBefore);
    EXPECT_EQ(AppModelTesting::state(model), stateBefore);
    // A new profile that could not be saved must not become the selection either, since it is not
    // in the list.
    EXPECT_EQ(model.selection(), saved.profile.id);
}

TEST(AppModelSaving, FailedWriteAfterStoppingTheJobLeavesTheProfileShownAsStopped)
{
    ModelFolder folder;
    Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    profile.enabled = true;
    AppModel model(false, folder.store(), {{profile.id, kPassword}});
    model.save(profile, kPassword, Baseline());
    ASSERT_TRUE(model.running(profile.id));
    // Asserted first, so that the inactive status at the end is known to be a change.
    ASSERT_TRUE(model.status(profile.id).active);

    folder.breakStateFile();
    // Saving a running profile stops its job before writing. When the write fails the job is not
    // started again, so the status must follow.
    EXPECT_THROW(model.save(profile, kPassword), Error);
    EXPECT_FALSE(model.running(profile.id));
    // If this stayed true, the profile would be shown as active with no job behind it.
    EXPECT_FALSE(model.status(profile.id).active);
    model.shutdown();
}

TEST(AppModelSaving, ChangedSyncContentsNarrowTheSavedDataAndOweADownload)
{
    SavedProfile saved;
    AppModel model(false, saved.folder.store(), saved.passwords());

    Profile edited = saved.profile;
    edited.syncSelection = selecting({"docs"});
    // No baseline is passed, so the saved one is kept and cut down to the new selection.
    model.save(edited, kPassword);

    const Profile stored = *model.profile(saved.profile.id);
    // The owed download covers the new selection, and no more than that.
    EXPECT_EQ(stored.initialDownloadSelection, selecting({"docs"}));
    EXPECT_TRUE(stored.needsDownload);

    const SavedState file = saved.folder.store().load();
    const QString key = uuidText(saved.profile.id);
    // docs/a.txt lies inside the selection and stays; img/b.png falls outside and is dropped, here
    // and in the dates below.
    EXPECT_EQ(file.baselines.value(key), (Baseline{{QStringLiteral("docs/a.txt"), Fingerprint{1, 10, 100}}}));
    EXPECT_EQ(file.remoteDates->value(key), (RemoteDates{{QStringLiteral("docs/a.txt"), 500.0}}));

    // Back to the whole folder: what the narrower contents kept stays, and
    // the owed download stays as given.
    Profile whole = stored;
    // Having no selection means the whole folder, which is different from an empty selection that
    // contains nothing.
    whole.syncSelection.reset();
    whole.initialDownloadSelection.reset();
    whole.needsDownload = false;
    model.save(whole, kPassword);
    EXPECT_FALSE(model.profile(saved.profile.id)->needsDownload);
    // One entry, still docs/a.txt: widening the contents does not bring back what the narrowing
    // dropped.
    EXPECT_EQ(saved.folder.store().load().baselines.value(key).size(), 1u);
}

TEST(AppModelSaving, NothingSelectedSwitchesTheProfileOff)
{
    ModelFolder folder;
    Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    profile.enabled = true;
    // Present but empty, so nothing is to be synced. The profile is therefore saved as switched
    // off although it was handed in switched on.
    profile.syncSelection = DownloadSelection();
    AppModel model(false, folder.store(), {{profile.id, kPassword}});
    model.save(profile, kPassword, Baseline());

    EXPECT_FALSE(model.profile(profile.id)->enabled);
    EXPECT_FALSE(model.running(profile.id));
    EXPECT_EQ(model.status(profile.id).title, QStringLiteral("Nothing selected"));
    EXPECT_EQ(model.status(profile.id).detail,
              QStringLiteral("Choose files or folders in Edit sync contents to resume syncing."));
}

// These tests run where the session bus leads nowhere, as on a desktop
// with no keyring service: a new password cannot be stored, so the profile
// is not saved, and the message says what the desktop lacks.
TEST(AppModelSaving, WithoutAKeyringServiceAProfileWithANewPasswordIsNotSaved)
{
    ModelFolder folder;
    const Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    // No password map is given, so kPassword is new to this model and would have to go into the
    // keyring.
    AppModel model(false, folder.store());
    // Also answers when there is no file, so the comparison at the end notices a file that was
    // created as well as one that was changed.
    const auto savedState = [&] {
        return QFileInfo::exists(folder.stateFile()) ? readFile(folder.stateFile()) : QByteArray("no file");
    };
    const QByteArray stateBefore = savedState();
    try {
        model.save(profile, kPassword, Baseline());
        // Reached only if save() did not throw. The try block is used in place of EXPECT_THROW
        // because the message is compared too.
        ADD_FAILURE() << "saved without storing the password";
    } catch (const SyncError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Keyring: No keyring service is running on this desktop; a Secret "
                                               "Service such as GNOME Keyring or KWallet must be running and "
                                               "unlocked."));
    }
    EXPECT_TRUE(model.profiles().isEmpty());
    EXPECT_FALSE(model.profile(profile.id));
    EXPECT_EQ(savedState(), stateBefore);
}

TEST(AppModelSaving, TwoEnabledProfilesCannotShareALocalFolder)
{
    ModelFolder folder;
    const QString shared = folder.localFolder(QStringLiteral("site"));
    Profile first = offlineProfile(shared, QStringLiteral("First"));
    Profile second = offlineProfile(shared, QStringLiteral("Second"));
    second.enabled = true;
    AppModel model(false, folder.store(), {{first.id, kPassword}, {second.id, kPassword}});
    // Sharing the folder is fine as long as one of the two is switched off, so both of these saves
    // succeed.
    model.save(first, kPassword, Baseline());
    model.save(second, kPassword, Baseline());

    first.enabled = true;
    try {
        model.save(first, kPassword);
        ADD_FAILURE() << "the second enabled profile on one folder was saved";
    } catch (const SyncError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Another active profile already watches this local folder. Pause it "
                                               "before using this profile."));
    }
    // first.enabled was set on the test's own copy; the model must still hold the profile as it
    // was before the refused save.
    EXPECT_FALSE(model.profile(first.id)->enabled);
    model.shutdown();
}

TEST(AppModelSaving, ResumeIsRefusedWhileAnotherRunningProfileWatchesTheFolder)
{
    ModelFolder folder;
    const QString shared = folder.localFolder(QStringLiteral("site"));
    Profile first = offlineProfile(shared, QStringLiteral("First"));
    first.enabled = true;
    const Profile second = offlineProfile(shared, QStringLiteral("Second"));
    AppModel model(false, folder.store(), {{first.id, kPassword}, {second.id, kPassword}});
    // This profile is switched on and gets a job; the second is saved switched off, so sharing the
    // folder is allowed for now.
    model.save(first, kPassword, Baseline());
    model.save(second, kPassword, Baseline());
    // The first one waits for a review of newer server files.
    AppModelTesting::installJob(model, first.id);
    AppModelTesting::finishCheck(model, first.id, {RemoteChange{QStringLiteral("a.txt"), Fingerprint{1, 10, 100}, 50, false}},
                                 kPassword);
    // A profile waiting for a decision still has its job and so still holds the folder, even
    // though it uploads nothing.
    ASSERT_TRUE(model.reviews().contains(first.id));

    const QString refusal = QStringLiteral("This folder is already being watched by another profile.");
    // Resuming first saves the profile as switched on and then tries to start it; only the start
    // is refused.
    model.toggle(second.id);
    EXPECT_FALSE(model.running(second.id));
    EXPECT_EQ(model.status(second.id).title, QStringLiteral("Needs attention"));
    EXPECT_EQ(model.status(second.id).detail, refusal);
    EXPECT_TRUE(model.status(second.id).failed);
    EXPECT_EQ(model.alert(), refusal);
    // The refusal appears in the status and the alert but not in the log.
    EXPECT_TRUE(model.status(second.id).activity.isEmpty());
    // Not a refusal about the selection: the resume stays switched on.
    EXPECT_TRUE(model.profile(second.id)->enabled);
    // Index 1 is the second profile, as profiles are stored in the order they were first saved.
    EXPECT_TRUE(folder.store().load().profiles.value(1).enabled);
    EXPECT_TRUE(model.reviews().contains(first.id));

    // Ends the first profile's job, which frees the folder for the second.
    model.pauseReview(first.id);
    model.toggle(second.id); // it has no job: this resumes it
    EXPECT_TRUE(model.running(second.id));
    EXPECT_EQ(model.status(second.id).title, QStringLiteral("Checking server"));
    model.shutdown();
}

TEST(AppModelSaving, PauseIsSavedSoTheNextLaunchDoesNotStartTheProfile)
{
    ModelFolder folder;
    Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    profile.enabled = true;
    const QMap<QUuid, QString> passwords{{profile.id, kPassword}};
    {
        AppModel model(false, folder.store(), passwords);
        model.save(profile, kPassword, Baseline());
        ASSERT_TRUE(model.running(profile.id));
        // With a job running, toggle() pauses; without one it resumes, as the relaunched model
        // below does.
        model.toggle(profile.id);
        EXPECT_FALSE(model.running(profile.id));
        const ProfileStatus status = model.status(profile.id);
        EXPECT_EQ(status.title, QStringLiteral("Paused"));
        // This text belongs to a pause made in this session. After a relaunch a paused profile has
        // the default detail instead.
        EXPECT_EQ(status.detail, QStringLiteral("Local changes will upload when you resume."));
        EXPECT_FALSE(status.active);
        EXPECT_EQ(activityTexts(model, profile.id).value(0), QStringLiteral("Watching paused."));
        model.shutdown();
    }
    {
        AppModel relaunched(false, folder.store(), passwords);
        EXPECT_FALSE(relaunched.running(profile.id));
        relaunched.toggle(profile.id);
        EXPECT_TRUE(relaunched.running(profile.id));
        relaunched.shutdown();
    }
    // The third launch shows that the resume was saved too, and not just the pause.
    AppModel again(false, folder.store(), passwords);
    EXPECT_TRUE(again.running(profile.id));
    again.shutdown();
}

TEST(AppModelSaving, RemovingByAnIdentifierTheModelHoldsForgetsOnlyThatProfile)
{
    // The views hand the model identifiers straight out of its own lists;
    // removing the first profile moves the next one into its place.
    ModelFolder folder;
    // A demo model starts with one sample profile and keeps saves in memory, so passwords can be
    // given here without a keyring.
    AppModel model(true);
    const Profile sample = model.profiles().first();
    const Profile second = offlineProfile(folder.localFolder(QStringLiteral("second")), QStringLiteral("Second"));
    model.save(second, QStringLiteral("second password"), Baseline());

    // The list is [sample, second]. Once the sample is erased, its place holds the second profile,
    // so an identifier still read from there would name the wrong one for the clean-up that
    // follows.
    model.remove(model.profiles().first().id);

    ASSERT_EQ(model.profiles().size(), 1);
    EXPECT_EQ(model.profiles().first().id, second.id);
    EXPECT_FALSE(model.statuses().contains(sample.id));
    // Status, password and selection are looked at one by one, because each could have been
    // cleared for the wrong profile.
    EXPECT_TRUE(model.statuses().contains(second.id));
    EXPECT_EQ(model.password(second.id), QStringLiteral("second password"));
    EXPECT_EQ(model.selection(), second.id);
}

TEST(AppModelSaving, RefusedResumeOfAnEmptySelectionSwitchesOffAgain)
{
    SavedProfile saved;
    {
        AppModel model(false, saved.folder.store(), saved.passwords());
        Profile emptied = saved.profile;
        emptied.syncSelection = DownloadSelection();
        // Saves the empty selection in a model of its own, so the next one meets it in the file as
        // after a relaunch.
        model.save(emptied, kPassword);
    }
    AppModel model(false, saved.folder.store(), saved.passwords());
    model.toggle(saved.profile.id);

    const QString refusal =
        QStringLiteral("No files or folders are selected. Use Edit sync contents to choose what to sync.");
    EXPECT_FALSE(model.running(saved.profile.id));
    // The resume is undone in memory and in the file. A refusal over a shared folder leaves the
    // profile switched on, but with nothing selected there is nothing to wait for.
    EXPECT_FALSE(model.profile(saved.profile.id)->enabled);
    EXPECT_FALSE(saved.folder.store().load().profiles.first().enabled);
    EXPECT_EQ(model.status(saved.profile.id).title, QStringLiteral("Needs attention"));
    EXPECT_EQ(model.status(saved.profile.id).detail, refusal);
    EXPECT_TRUE(model.status(saved.profile.id).failed);
    EXPECT_EQ(model.alert(), refusal);
    EXPECT_TRUE(model.status(saved.profile.id).activity.isEmpty());
}

} // namespace
