// Building a model: loading the saved state, the load-failure alert, demo
// mode, and relaunching over the same store.

#include "AppModelTesting.h"
#include "ModelTestSupport.h"
#include "EventWait.h"
#include "KeyringGate.h"
#include "PrivateFolders.h"
#include "TestSupport.h"

#include "engine/AppModel.h"
#include "model/Errors.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The tests put this in the map given to the model's constructor and pass the same text to save().
// The model then knows the password already, so saving works here without a keyring service.
const QString kPassword = QStringLiteral("secret");
// Expected both before a requested load has run and after a load has failed, so save() must answer
// the two cases with the same words.
const QString kStorageUnavailable =
    QStringLiteral("Profile storage is unavailable. Restart the app after correcting the startup error.");

// Turns the outcome of a save into text that can be compared. A null string means the save went
// through, so comparing the result with kStorageUnavailable also fails when a save unexpectedly
// succeeds.
QString saveFailure(AppModel &model, const Profile &profile, const QString &password)
{
    try {
        model.save(profile, password, Baseline());
    } catch (const std::exception &error) {
        return localizedDescription(error);
    }
    return QString();
}

TEST(AppModelLoading, UndecodableFileIsLeftAloneAndEverySaveFails)
{
    ModelFolder folder;
    // The text stops inside the literal "true", so it is not complete JSON and no profile can be
    // taken from it.
    const QByteArray broken = QByteArrayLiteral("{\"profiles\": [{\"id\": tru");
    writeFile(folder.stateFile(), broken);
    // The decoder is asked directly for its message, so the alert can be compared in full without
    // fixing the decoder's own wording in this test.
    QString decoderError;
    try {
        SavedState::fromJson(broken);
    } catch (const std::exception &error) {
        decoderError = localizedDescription(error);
    }
    // Empty text would mean that fromJson() accepted the broken bytes or had nothing to say, and
    // the alert comparison below would prove little.
    ASSERT_FALSE(decoderError.isEmpty());

    Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    // Switched on, so the later running() check means something: a switched-off profile would not
    // be running even if the save had gone through.
    profile.enabled = true;
    AppModel model(false, folder.store(), {{profile.id, kPassword}});

    // The decoder's words, then the file they are about.
    EXPECT_EQ(model.alert(), QStringLiteral("Could not load saved profiles: ") + decoderError + QStringLiteral(" (file \"")
                                 + folder.stateFile() + QStringLiteral("\"). Your saved file has been left untouched."));
    EXPECT_TRUE(model.profiles().isEmpty());
    EXPECT_FALSE(model.selection());
    EXPECT_TRUE(model.statuses().isEmpty());

    // Creating a profile, and then its pause and resume, all meet the
    // missing store; the file keeps its bytes throughout.
    EXPECT_EQ(saveFailure(model, profile, kPassword), kStorageUnavailable);
    EXPECT_TRUE(model.profiles().isEmpty());
    EXPECT_FALSE(model.running(profile.id));
    EXPECT_EQ(readFile(folder.stateFile()), broken);

    // The load alert is cleared first, so an alert seen after the toggle could only come from the
    // toggle itself.
    model.setAlert(std::nullopt);
    model.toggle(profile.id); // no such profile: nothing happens
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(readFile(folder.stateFile()), broken);
}

// A store with no file is an ordinary first launch and not a load failure: the model starts empty,
// without an alert, and accepts saves.
TEST(AppModelLoading, StoreWithoutFileGivesEmptyModelAndFirstSaveCreatesIt)
{
    ModelFolder folder;
    const Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    AppModel model(false, folder.store(), {{profile.id, kPassword}});
    EXPECT_FALSE(model.alert());
    EXPECT_TRUE(model.profiles().isEmpty());
    EXPECT_FALSE(model.selection());
    // Looked at before the save, because afterwards it could no longer be told whether building
    // the model or saving had created the file.
    EXPECT_FALSE(QFile::exists(folder.stateFile()));

    model.save(profile, kPassword, Baseline());
    // Read back through the folder's store and not from the model, so this proves what reached the
    // disk.
    const SavedState saved = folder.store().load();
    ASSERT_EQ(saved.profiles.size(), 1);
    EXPECT_EQ(saved.profiles.first().id, profile.id);
    // Nothing was selected before this save; the first profile saved becomes the selection.
    EXPECT_EQ(model.selection(), profile.id);
}

TEST(AppModelLoading, StartRemovesThePrivateFoldersOfEndedProcessesAndKeepsLiveOnes)
{
    ModelFolder folder;
    // Set up before either private folder is made; its entries() is the listing by which the
    // clean-up is judged at the end.
    const corvane::testing::PrivateTempDir temp;
    const QString abandoned = corvane::testing::abandonedPrivateFolder();
    // Without an abandoned folder there would be nothing to remove, and the final comparison would
    // pass even if the model cleaned up nothing.
    ASSERT_FALSE(abandoned.isEmpty());
    const PrivateFolder live = PrivateFolder::create();

    AppModel model(false, folder.store());
    // The whole listing is compared, so a leftover abandoned folder and a wrongly removed live one
    // both fail. section('/', -1) takes the last part of the path: "/tmp/x/abc" gives "abc".
    EXPECT_EQ(temp.entries(), QStringList{live.path().section(QLatin1Char('/'), -1)});
}

// Two models are built one after the other over the same store. Profiles and baselines must come
// back as they were, while statuses and logs start anew and the switched-on profile gets a job
// again.
TEST(AppModelLoading, RelaunchLoadsSavedDataWithFreshStatusesAndStartsEnabledProfiles)
{
    ModelFolder folder;
    Profile paused = offlineProfile(folder.localFolder(QStringLiteral("paused")), QStringLiteral("Paused one"));
    Profile enabled = offlineProfile(folder.localFolder(QStringLiteral("enabled")), QStringLiteral("Enabled one"));
    enabled.enabled = true;
    const QMap<QUuid, QString> passwords{{paused.id, QStringLiteral("a")}, {enabled.id, QStringLiteral("b")}};
    // Only the paused profile gets a baseline with content, so the comparison of whole states
    // after the relaunch covers more than the profile list.
    const Baseline baseline{{QStringLiteral("index.html"), Fingerprint{12, 1000.5, 77}}};

    // Declared outside the block because it must outlive the first model.
    SavedState before;
    {
        AppModel first(false, folder.store(), passwords);
        first.save(paused, QStringLiteral("a"), baseline);
        first.save(enabled, QStringLiteral("b"), Baseline());
        ASSERT_TRUE(first.running(enabled.id));
        // Taken while the job still runs and before shutdown(), so the comparison after the
        // relaunch also shows that shutting down changed nothing in the saved state.
        before = AppModelTesting::state(first);
        // Ends the first model's job before a second model opens the same store; otherwise two
        // models could work on one file.
        first.shutdown();
    }

    AppModel second(false, folder.store(), passwords);
    EXPECT_FALSE(second.alert());
    EXPECT_EQ(second.profiles(), before.profiles);
    // One side is the first model's memory, the other was read from the file, so a value lost in
    // writing or in reading shows up here.
    EXPECT_EQ(AppModelTesting::state(second), before);
    // The paused profile was saved first and so stands first in the list, which is the one
    // selected after a launch.
    EXPECT_EQ(second.selection(), paused.id);

    const ProfileStatus idle = second.status(paused.id);
    EXPECT_EQ(idle.title, QStringLiteral("Paused"));
    EXPECT_EQ(idle.detail, QStringLiteral("Changes will wait until you start watching."));
    EXPECT_TRUE(idle.activity.isEmpty());
    EXPECT_FALSE(second.running(paused.id));

    EXPECT_TRUE(second.running(enabled.id));
    // A check hands its result to the main thread's event queue, which has not been run since the
    // constructor. The closed server's failure therefore cannot have replaced this title or added
    // a second log line yet.
    EXPECT_EQ(second.status(enabled.id).title, QStringLiteral("Checking server"));
    EXPECT_EQ(activityTexts(second, enabled.id),
              QStringList{QStringLiteral("Checking for newer server files before watching resumes.")});

    second.shutdown();
    EXPECT_FALSE(second.running(enabled.id));
    EXPECT_EQ(second.status(enabled.id).title, QStringLiteral("Checking server")); // shutdown changes no status
    second.shutdown();                                                             // and a second call finds nothing
}

TEST(AppModelLoading, LoadOnRequestAppliesTheStateAfterwardsAndSavesNothingBefore)
{
    ModelFolder folder;
    Profile paused = offlineProfile(folder.localFolder(QStringLiteral("paused")), QStringLiteral("Paused one"));
    Profile enabled = offlineProfile(folder.localFolder(QStringLiteral("enabled")), QStringLiteral("Enabled one"));
    enabled.enabled = true;
    const QMap<QUuid, QString> passwords{{paused.id, QStringLiteral("a")}, {enabled.id, QStringLiteral("b")}};
    {
        AppModel first(false, folder.store(), passwords);
        first.save(paused, QStringLiteral("a"), Baseline());
        first.save(enabled, QStringLiteral("b"), Baseline());
        first.shutdown();
    }
    // The bytes as the first model left them; the early save further down must not alter them.
    const QByteArray saved = readFile(folder.stateFile());

    AppModel model(false, folder.store(), passwords, AppModel::Loading::onRequest);
    QStringList signals;
    // The three signals have the same signature, so the pairs share one type and can stand in one
    // list. The name is captured as a QString copy because the lambda outlives the loop step in
    // which it is connected.
    for (const auto &[signal, name] : {std::pair{&AppModel::loadedChanged, "loaded"},
                                       std::pair{&AppModel::profilesChanged, "profiles"},
                                       std::pair{&AppModel::selectionChanged, "selection"}})
        QObject::connect(&model, signal, &model, [&signals, name = QString::fromLatin1(name)] { signals << name; });
    // The enabled profile's server is closed, so its check may fail before the
    // wait below looks: its status is read as the start logs the check.
    std::optional<std::pair<QString, bool>> enabledOnStart;
    // Keeps only the first matching moment: once enabledOnStart is set, later status changes are
    // ignored. running() is read inside the signal too, so the title and the job belong to the
    // same instant.
    QObject::connect(&model, &AppModel::statusChanged, &model, [&](const QUuid &id) {
        const ProfileStatus status = model.status(id);
        if (id == enabled.id && !enabledOnStart && !status.activity.isEmpty()
            && status.activity.first().text == QStringLiteral("Checking for newer server files before watching resumes."))
            enabledOnStart = std::pair{status.title, model.running(id)};
    });

    // Nothing is read, shown or written before the load is asked for.
    EXPECT_FALSE(model.loaded());
    EXPECT_TRUE(model.profiles().isEmpty());
    EXPECT_FALSE(model.selection());
    EXPECT_FALSE(model.alert());
    Profile early = offlineProfile(folder.localFolder(QStringLiteral("early")), QStringLiteral("Early"));
    // The model has not read the two saved profiles yet. A save accepted now could write a state
    // holding only "Early" over them, so it must be refused and the file must keep its bytes.
    EXPECT_EQ(saveFailure(model, early, kPassword), kStorageUnavailable);
    EXPECT_EQ(readFile(folder.stateFile()), saved);

    model.loadSavedState();
    model.loadSavedState(); // a second request while loading starts nothing more
    // The result of the load arrives through the event queue, so the test has to wait for it. An
    // ASSERT is used because the checks below make no sense without a finished load.
    ASSERT_TRUE(waitFor(10, [&] { return model.loaded(); }));
    // The exact list shows two things: each signal came once in spite of the second request, and
    // "loaded" came last, so whoever reacts to it finds profiles and selection in place.
    EXPECT_EQ(signals, (QStringList{QStringLiteral("profiles"), QStringLiteral("selection"), QStringLiteral("loaded")}));
    EXPECT_FALSE(model.alert());
    ASSERT_EQ(model.profiles().size(), 2);
    EXPECT_EQ(model.selection(), paused.id);
    EXPECT_EQ(model.status(paused.id).title, QStringLiteral("Paused"));
    EXPECT_FALSE(model.running(paused.id));
    // Must hold before the optional is dereferenced on the next line; it is empty if the start
    // never logged its check.
    ASSERT_TRUE(enabledOnStart);
    EXPECT_EQ(*enabledOnStart, (std::pair{QStringLiteral("Checking server"), true}));
    model.shutdown();
}

// A failure found by a requested load must end the same way as one found in the constructor: alert
// set, no profiles, saves refused and the file left as it was.
TEST(AppModelLoading, LoadOnRequestThatFailsEndsAsTheAlert)
{
    ModelFolder folder;
    const QByteArray broken = QByteArrayLiteral("{\"profiles\": [{\"id\": tru");
    writeFile(folder.stateFile(), broken);
    AppModel model(false, folder.store(), {}, AppModel::Loading::onRequest);
    // The file is already broken at this point, but nothing has read it, so there is nothing to
    // report yet.
    EXPECT_FALSE(model.alert());
    model.loadSavedState();
    // loaded() turns true after a failed load as well. It says that the load has ended, not that
    // it succeeded; the alert tells the two apart.
    ASSERT_TRUE(waitFor(10, [&] { return model.loaded(); }));
    ASSERT_TRUE(model.alert());
    EXPECT_TRUE(model.alert()->startsWith(QStringLiteral("Could not load saved profiles: ")));
    EXPECT_TRUE(model.profiles().isEmpty());
    const Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    EXPECT_EQ(saveFailure(model, profile, kPassword), kStorageUnavailable);
    EXPECT_EQ(readFile(folder.stateFile()), broken);
}

TEST(AppModelLoading, ShutdownDuringALoadStartsNothingAfterwards)
{
    ModelFolder folder;
    Profile enabled = offlineProfile(folder.localFolder(QStringLiteral("enabled")));
    // Written to the file as switched on, so a load that was still applied after the shutdown
    // would start a job and be noticed.
    enabled.enabled = true;
    {
        AppModel first(false, folder.store(), {{enabled.id, kPassword}});
        first.save(enabled, kPassword, Baseline());
        first.shutdown();
    }
    AppModel model(false, folder.store(), {{enabled.id, kPassword}}, AppModel::Loading::onRequest);
    // No events are run between this request and the shutdown, so the result cannot have been
    // delivered in between.
    model.loadSavedState();
    model.shutdown();
    // Whatever the task had read by then is dropped.
    waitFor(1, [] { return false; });
    // The condition of the wait above never holds, so it lasts its full time and gives a late
    // result the chance to arrive before these checks.
    EXPECT_FALSE(model.loaded());
    EXPECT_FALSE(model.running(enabled.id));
}

TEST(AppModelLoading, EnabledProfileThatFailsValidationIsNotStartedAndSaysWhy)
{
    // An edited or damaged file: a user name that would carry FTP commands,
    // and a port no server has. Profiles saved through the model are
    // always valid; these come from the file alone.
    ModelFolder folder;
    Profile injected = offlineProfile(folder.localFolder(QStringLiteral("injected")), QStringLiteral("Injected"));
    // On an FTP control connection a line break ends a command. After "USER corvane-test" the
    // server would read "MKD x" as a command of its own.
    injected.username = QStringLiteral("corvane-test\r\nMKD x");
    Profile badPort = offlineProfile(folder.localFolder(QStringLiteral("port")), QStringLiteral("Port"));
    // Port numbers have 16 bits and end at 65535.
    badPort.port = 70000;
    Profile good = offlineProfile(folder.localFolder(QStringLiteral("good")), QStringLiteral("Good"));
    for (Profile *profile : {&injected, &badPort, &good})
        profile->enabled = true;
    SavedState state;
    // The valid profile stands between the two refused ones, so the test also shows that a refusal
    // does not keep the profiles after it from being handled.
    state.profiles = {injected, good, badPort};
    // Written through the store directly, because the model's own save would not let the two
    // damaged profiles through.
    folder.store().save(state);
    const QByteArray file = readFile(folder.stateFile());

    AppModel model(false, folder.store(),
                   {{injected.id, kPassword}, {badPort.id, kPassword}, {good.id, kPassword}});
    // Holds references to the profiles above instead of copies. The order of the rows matters:
    // refused[1] is used below as the profile refused last.
    const struct {
        const Profile &profile;
        QString reason;
    } refused[] = {
        {injected, QStringLiteral("The FTP username cannot contain a colon or a line break.")},
        {badPort, QStringLiteral("Use a hostname or IPv4 address without ftp://, a path or a port. "
                                 "Enter the port separately.")},
    };
    for (const auto &c : refused) {
        EXPECT_FALSE(model.running(c.profile.id)) << c.profile.name.toStdString();
        const ProfileStatus status = model.status(c.profile.id);
        EXPECT_EQ(status.title, QStringLiteral("Needs attention"));
        EXPECT_EQ(status.detail, c.reason);
        EXPECT_TRUE(status.failed);
        EXPECT_FALSE(status.active);
        // Its switch stays as the file has it; nothing is written.
        EXPECT_TRUE(model.profile(c.profile.id)->enabled);
    }
    // Profiles are started in file order: injected, good, badPort. There is one alert for the
    // model, so the port's text has replaced that of the user name, while each status keeps its
    // own reason.
    EXPECT_EQ(model.alert(), refused[1].reason); // the last refusal's text
    EXPECT_TRUE(model.running(good.id));
    EXPECT_EQ(readFile(folder.stateFile()), file);
    model.shutdown();
}

// The demo model is built without a store. Its folder here only supplies a real local path for the
// edit, and no state file is involved.
TEST(AppModelLoading, DemoModelHoldsTheSampleProfileAndWritesNothing)
{
    ModelFolder folder;
    AppModel model(true);
    ASSERT_EQ(model.profiles().size(), 1);
    const Profile sample = model.profiles().first();
    EXPECT_EQ(sample.name, QStringLiteral("My website"));
    EXPECT_EQ(sample.username, QStringLiteral("webmaster"));
    EXPECT_EQ(sample.localFolder, QStringLiteral("/home/you/Projects/website"));
    EXPECT_FALSE(sample.enabled);
    EXPECT_EQ(model.selection(), sample.id);
    EXPECT_EQ(model.status(sample.id).title, QStringLiteral("Paused"));
    EXPECT_FALSE(model.running(sample.id));
    EXPECT_FALSE(model.alert());

    // Saving succeeds in memory only; the password is known from then on.
    Profile edited = sample;
    edited.localFolder = folder.localFolder(QStringLiteral("demo"));
    model.save(edited, QStringLiteral("demo password"), Baseline());
    // The constructor was given no passwords, so this one can only come from the save just made.
    EXPECT_EQ(model.password(sample.id), QStringLiteral("demo password"));
    EXPECT_EQ(model.profiles().first().localFolder, edited.localFolder);
}

// The session bus leads nowhere here: a keyring read would fail at once
// and show as a "Keyring: …" alert or a refused start, once handed back.
TEST(AppModelLoading, DemoStartsNeedNoKeyring)
{
    // In place before the model is built, so that requests made during construction would be
    // counted as well.
    KeyringGate gate(KeyringGate::Mode::refuse);
    AppModel model(true);
    const QUuid sample = model.profiles().first().id;
    // Run after each way of starting a job, so a failure that only one of them causes is seen at
    // that step.
    const auto startedWithoutKeyring = [&] {
        EXPECT_FALSE(model.alert()) << model.alert().value_or(QString()).toStdString();
        EXPECT_TRUE(model.running(sample));
        EXPECT_FALSE(model.status(sample).failed);
    };

    model.toggle(sample);
    startedWithoutKeyring();
    model.retryCheck(sample);
    startedWithoutKeyring();
    model.startWithoutCheck(sample);
    startedWithoutKeyring();
    // Lets password reads that might still be under way come back before the last look, since a
    // refused read would only show once it is handed back.
    ASSERT_TRUE(AppModelTesting::finishPasswordReads(model));
    startedWithoutKeyring();
    // Catches a keyring request even if its failure was never shown to the user.
    EXPECT_EQ(gate.arrived(), 0);
    model.shutdown();
}

TEST(AppModelLoading, ReleasedModelDropsWhatItsTasksStillHandOver)
{
    ModelFolder folder;
    Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    profile.enabled = true;
    // Held by pointer so that the test can destroy the model at a chosen moment and keep running
    // afterwards.
    auto model = std::make_unique<AppModel>(false, folder.store(), QMap<QUuid, QString>{{profile.id, kPassword}});
    model->save(profile, kPassword, Baseline());
    ASSERT_TRUE(model->running(profile.id));
    const QByteArray saved = readFile(folder.stateFile());

    // Released without shutdown(): its server check is stopped, but what it
    // had already handed to the main thread (its failure against the closed
    // port) still arrives there, where no model is left to take it.
    model.reset();
    // Waits its full time while events are delivered. A late report that still reached for the
    // destroyed model would do so here.
    waitFor(1, [] { return false; });
    EXPECT_EQ(readFile(folder.stateFile()), saved);
}

TEST(AppModelLoading, LookupsWithoutAStoredValue)
{
    AppModel model(true);
    EXPECT_FALSE(model.profile(std::nullopt));
    EXPECT_FALSE(model.profile(QUuid::createUuid()));

    const QUuid unknown = QUuid::createUuid();
    // An unknown identifier gets the default status. The next check makes sure that asking for it
    // did not add an entry, which would leave statuses for profiles that do not exist.
    EXPECT_EQ(model.status(unknown).title, QStringLiteral("Paused"));
    EXPECT_FALSE(model.statuses().contains(unknown));
}

} // namespace
