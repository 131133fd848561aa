// The model's keyring reads and writes, against a real Secret Service in a
// private session (run under with_keyring.sh).

#include "AppModelTesting.h"
#include "KeyringGate.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "engine/AppModel.h"
#include "engine/StatusTexts.h"
#include "model/Errors.h"
#include "model/PasswordStore.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kStored = QStringLiteral("in the keyring");
// The activity line that marks the start of a server check; the tests count it to learn how many
// checks a read has led to.
const QString kCheckStarted = QStringLiteral("Checking for newer server files before watching resumes.");
constexpr double kSeconds = 15;

// A saved offline profile whose password only the keyring holds: a model
// made over its store has to read it there.
struct KeyringOnly {
    ModelFolder folder;
    // Has to stay below folder, which its initialiser uses.
    Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));

    explicit KeyringOnly(bool enabled)
    {
        profile.enabled = enabled;
        PasswordStore::save(kStored, profile.id);
        // This model is handed the password and is gone when the constructor ends. What remains is
        // the saved state and the keyring entry.
        AppModel writer(false, folder.store(), {{profile.id, kStored}});
        writer.save(profile, kStored, Baseline());
    }

    // Passes no password, unlike the writer above, so the new model has to ask the keyring.
    std::unique_ptr<AppModel> model() { return std::make_unique<AppModel>(false, folder.store()); }
};

// Lets the event loop run until the gate holds a keyring call, and tells
// whether a timer set before fired meanwhile: the main thread is free.
bool heldWhileTheLoopRuns(const KeyringGate &gate)
{
    // A zero timer fires only once control is back in the event loop. A model that waited for the
    // keyring on the main thread would never let it fire while the gate holds the call.
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    return waitFor(kSeconds, [&] { return fired && gate.holding(); });
}

// The keyring's own wording of what went wrong for the profile.
QString readFailure(const QUuid &id)
{
    // Takes the text from a real failing read, so the tests need no copy of the keyring's wording.
    try {
        PasswordStore::read(id);
    } catch (const std::exception &error) {
        return localizedDescription(error);
    }
    ADD_FAILURE() << "the keyring read did not fail";
    return QString();
}

TEST(AppModelKeyring, AStartReadsTheKeyringWhileTheEventLoopRuns)
{
    // Declared before the gate and the model, so that the folder outlives both.
    KeyringOnly saved(true);
    const QUuid id = saved.profile.id;
    // In place before the model is made, because the read begins with the model and a later gate
    // could miss it.
    KeyringGate gate(KeyringGate::Mode::hold);
    // Made with the saved state: the enabled profile starts at once.
    const auto model = saved.model();
    ASSERT_TRUE(heldWhileTheLoopRuns(gate));

    // Meanwhile the profile shows its usual start, and no check runs yet.
    EXPECT_TRUE(model->running(id));
    EXPECT_TRUE(model->status(id).active);
    EXPECT_EQ(model->status(id).title, QString(statusTitles::checkingServer));
    EXPECT_TRUE(test::activityTexts(*model, id).isEmpty());
    EXPECT_FALSE(model->sessionPassword(id));
    // A second start while the read is under way asks the keyring nothing more.
    model->start(id);
    EXPECT_EQ(gate.arrived(), 1);

    // The gate must open before finishPasswordReads, which would otherwise wait out its bound of
    // 15 seconds and return false.
    gate.open();
    ASSERT_TRUE(AppModelTesting::finishPasswordReads(*model));
    EXPECT_TRUE(model->running(id));
    // Exactly one line: the second start() was not queued to run after the first either.
    EXPECT_EQ(test::activityTexts(*model, id).count(kCheckStarted), 1);
    EXPECT_EQ(model->sessionPassword(id), kStored);
    EXPECT_FALSE(model->alert());
    model->shutdown();
}

TEST(AppModelKeyring, AReadThatIsNoLongerWantedStartsNothing)
{
    struct Case {
        const char *name;
        // What happens to the profile between the start of its read and the keyring's answer.
        std::function<void(AppModel &, const QUuid &)> meanwhile;
        // A restart reads again, and only that read starts the profile.
        bool startsOnce;
    };
    // The second toggle pauses what the first one started. A plain remove() also clears the
    // keyring entry; here that step is left to the caller.
    const Case cases[] = {
        {"paused", [](AppModel &model, const QUuid &id) { model.toggle(id); }, false},
        {"removed", [](AppModel &model, const QUuid &id) { model.remove(id, AppModel::KeyringStep::doneByCaller); },
         false},
        {"restarted", [](AppModel &model, const QUuid &id) { model.retryCheck(id); }, true},
        // Returns while the read is held.
        {"shut down", [](AppModel &model, const QUuid &) { model.shutdown(); }, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Saved as disabled, so making the model reads nothing and the gate can follow it; the
        // toggle below then starts the read.
        KeyringOnly saved(false);
        const QUuid id = saved.profile.id;
        const auto model = saved.model();
        KeyringGate gate(KeyringGate::Mode::hold);
        model->toggle(id);
        ASSERT_TRUE(heldWhileTheLoopRuns(gate));

        test.meanwhile(*model, id);
        // The answer arrives only now, after the profile was paused, removed or restarted or the
        // model shut down.
        gate.open();
        ASSERT_TRUE(AppModelTesting::finishPasswordReads(*model));
        EXPECT_EQ(model->running(id), test.startsOnce);
        EXPECT_EQ(test::activityTexts(*model, id).count(kCheckStarted), test.startsOnce ? 1 : 0);
        // A dropped read leaves nothing behind: its password is not kept, no check is logged and
        // no alert is raised.
        EXPECT_EQ(model->sessionPassword(id), test.startsOnce ? std::optional(kStored) : std::nullopt);
        EXPECT_FALSE(model->alert());
        model->shutdown();
    }
}

// Two ways to fail: the gate refuses the call, or the call goes through and the keyring has no
// such entry. Both must end in the same state, with the keyring's own text as status detail and
// alert.
TEST(AppModelKeyring, AFailedReadRefusesTheStartWithTheKeyringsWords)
{
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "not in the keyring");
        KeyringOnly saved(false);
        const QUuid id = saved.profile.id;
        if (!refused)
            PasswordStore::remove(id);
        // Read before the gate exists, so that this call is not among those that gate.arrived()
        // counts below.
        const QString expected = refused ? KeyringGate::refusal() : readFailure(id);
        const auto model = saved.model();
        // The pass mode lets the call through but still counts it, so one expectation of a single
        // read serves both cases.
        KeyringGate gate(refused ? KeyringGate::Mode::refuse : KeyringGate::Mode::pass);

        model->toggle(id);
        // The outcome comes back through the event loop.
        EXPECT_FALSE(model->alert());
        ASSERT_TRUE(AppModelTesting::finishPasswordReads(*model));
        EXPECT_EQ(gate.arrived(), 1);
        EXPECT_FALSE(model->running(id));
        const ProfileStatus status = model->status(id);
        EXPECT_FALSE(status.active);
        EXPECT_TRUE(status.failed);
        EXPECT_EQ(status.title, QStringLiteral("Needs attention"));
        EXPECT_EQ(status.detail, expected);
        EXPECT_EQ(model->alert(), expected);
        EXPECT_EQ(test::activityTexts(*model, id).count(kCheckStarted), 0);
    }
}

// A review decision and a skipped check of a profile whose check was
// started with a password the model has not kept.
TEST(AppModelKeyring, ReviewDecisionsReadTheKeyringWhileTheEventLoopRuns)
{
    struct Case {
        const char *name;
        // The user's decision under test; each one needs the password before it can go on.
        std::function<void(AppModel &, const QUuid &)> decide;
        QString logged;
    };
    const Case cases[] = {
        {"review resolved", [](AppModel &model, const QUuid &id) { model.resolveReview(id, {}); },
         QStringLiteral("Watching started.")},
        {"check skipped", [](AppModel &model, const QUuid &id) { model.startWithoutCheck(id); },
         QStringLiteral("Server comparison skipped by your choice; pending local edits may replace remote copies.")},
    };
    for (const Case &test : cases) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (refused ? ", refused" : ", read"));
            KeyringOnly saved(false);
            const QUuid id = saved.profile.id;
            const auto model = saved.model();
            // finishCheck() reports with the generation of the profile's current job, so there has
            // to be a job first.
            AppModelTesting::installJob(*model, id);
            const RemoteChange newer{QStringLiteral("a.txt"), Fingerprint{1, 10, 100}, 100, false};
            // One changed server file is enough to open a review. The password goes along with the
            // report, but the model does not keep it, so the decision below has to read the
            // keyring.
            AppModelTesting::finishCheck(*model, id, {newer}, kStored);
            ASSERT_TRUE(model->reviews().contains(id));
            // Remembered to show later that the same job is still in place while the read is under
            // way.
            const QUuid generation = AppModelTesting::generation(*model, id);

            // A refusing gate answers by itself, so only the holding one is waited for and opened.
            KeyringGate gate(refused ? KeyringGate::Mode::refuse : KeyringGate::Mode::hold);
            test.decide(*model, id);
            if (!refused) {
                ASSERT_TRUE(heldWhileTheLoopRuns(gate));
            }
            // Nothing is decided before the keyring has answered.
            EXPECT_TRUE(model->reviews().contains(id));
            EXPECT_EQ(AppModelTesting::generation(*model, id), generation);
            EXPECT_FALSE(model->alert());

            if (!refused)
                gate.open();
            ASSERT_TRUE(AppModelTesting::finishPasswordReads(*model));
            // A refused read undoes nothing: the profile counts as running and its review stays
            // open, so the decision can be made again. Only the alert tells of the failure.
            EXPECT_TRUE(model->running(id));
            EXPECT_EQ(test::activityTexts(*model, id).contains(test.logged), !refused);
            EXPECT_EQ(model->reviews().contains(id), refused);
            EXPECT_EQ(model->alert(), refused ? std::optional(KeyringGate::refusal()) : std::nullopt);
            EXPECT_EQ(model->sessionPassword(id), refused ? std::nullopt : std::optional(kStored));
            model->shutdown();
        }
    }
}

// The model compares the new password with the one it knows, not with the keyring. The entry is
// therefore changed from outside between two saves, to tell a skipped write from a repeated one.
TEST(AppModelKeyring, PasswordIsWrittenOnlyWhenItChanges)
{
    ModelFolder folder;
    const Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    AppModel model(false, folder.store());

    model.save(profile, QStringLiteral("first"), Baseline());
    EXPECT_EQ(PasswordStore::read(profile.id), QStringLiteral("first"));

    // Changed behind the model's back: an unchanged save leaves it alone.
    PasswordStore::save(QStringLiteral("elsewhere"), profile.id);
    model.save(profile, QStringLiteral("first"));
    EXPECT_EQ(PasswordStore::read(profile.id), QStringLiteral("elsewhere"));

    // A changed password overwrites the entry, whatever it holds by then, and is also the one the
    // model hands out.
    model.save(profile, QStringLiteral("second"));
    EXPECT_EQ(PasswordStore::read(profile.id), QStringLiteral("second"));
    EXPECT_EQ(model.password(profile.id), QStringLiteral("second"));

    // Without a second argument, remove() clears the keyring entry together with the profile.
    model.remove(profile.id);
    EXPECT_FALSE(inKeyring(profile.id));
    EXPECT_TRUE(model.profiles().isEmpty());
}

TEST(AppModelKeyring, PasswordIsReadOnceAndThenKept)
{
    ModelFolder folder;
    const Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    PasswordStore::save(QStringLiteral("stored"), profile.id);
    AppModel model(false, folder.store());

    // The profile was never saved in this model: the id alone is enough to look the password up.
    EXPECT_EQ(model.password(profile.id), QStringLiteral("stored"));
    // With the entry gone, the second answer can only come from what the model kept.
    PasswordStore::remove(profile.id);
    EXPECT_EQ(model.password(profile.id), QStringLiteral("stored"));
}

TEST(AppModelKeyring, ModelWithoutStoreWritesNoPassword)
{
    ModelFolder folder;
    // A state file that cannot be read leaves the model without a store and with an alert.
    writeFile(folder.stateFile(), QByteArrayLiteral("not a saved state"));
    const Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    AppModel model(false, folder.store());
    // The rest would prove nothing if the model had loaded after all.
    ASSERT_TRUE(model.alert());

    try {
        model.save(profile, QStringLiteral("orphan"), Baseline());
        ADD_FAILURE() << "a model without a store saved a profile";
    } catch (const SyncError &error) {
        EXPECT_EQ(error.text(),
                  QStringLiteral("Profile storage is unavailable. Restart the app after correcting the startup error."));
    }
    // The save has to be refused before the keyring is touched, or a password would stay there
    // with no saved profile it belongs to.
    EXPECT_FALSE(inKeyring(profile.id));
}

TEST(AppModelKeyring, DemoModelNeverWritesOrClearsTheKeyring)
{
    ModelFolder folder;
    // The demo model takes no store and brings a sample profile of its own.
    AppModel model(true);
    Profile sample = model.profiles().first();
    sample.localFolder = folder.localFolder(QStringLiteral("demo"));
    model.save(sample, QStringLiteral("demo"), Baseline());
    EXPECT_FALSE(inKeyring(sample.id));
    // The new password is still handed out, from the model's memory alone.
    EXPECT_EQ(model.password(sample.id), QStringLiteral("demo"));

    // Placed under the sample's own id, so that a remove() that did clear the keyring would be
    // noticed.
    PasswordStore::save(QStringLiteral("kept"), sample.id);
    model.remove(sample.id);
    EXPECT_EQ(PasswordStore::read(sample.id), QStringLiteral("kept"));
    EXPECT_TRUE(model.profiles().isEmpty());
    // With the last profile gone, nothing may stay selected.
    EXPECT_FALSE(model.selection());
}

} // namespace
