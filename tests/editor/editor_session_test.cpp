// The profile editor's session without its window: its phases, the edits
// that drop the selections, and the work behind its buttons, with the
// keyring behind a gate that can hold it up or refuse it. Every test runs in
// a private Secret Service and against a fresh loopback fixture of its own.

#include "EventWait.h"
#include "LoopbackProfile.h"
#include "KeyringGate.h"
#include "ModelTestSupport.h"

#include "editor/EditorSession.h"
#include "engine/AppModel.h"
#include "model/PasswordStore.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

using editor::EditorSession;
using editor::FieldKind;
using editor::FormField;
using editor::PickerMode;
using Phase = EditorSession::Phase;
using test::environment;
using test::KeyringGate;
using test::waitFor;

// An upper limit in seconds, not a delay: waitFor returns as soon as its condition holds, so a
// passing test rarely comes near it and only a failing one spends all of it.
constexpr double serverSeconds = 15;

// Holds one entry instead of being empty, so a test that compares whole selections would also
// notice one that was replaced by an empty selection.
DownloadSelection someSelection()
{
    return DownloadSelection(PathMap<bool>{{RelativePath(QStringLiteral("nested folder")), true}});
}

// Searches the form's own field list by object name. A name that is not there marks the test as
// failed but does not stop it, and since a reference has to be returned, the caller goes on with
// the first field.
const FormField &fieldNamed(const char *objectName)
{
    for (const FormField &field : editor::formFields()) {
        if (qstrcmp(field.objectName, objectName) == 0)
            return field;
    }
    ADD_FAILURE() << "no field " << objectName;
    return editor::formFields().front();
}

class EditorSessionTest : public ::testing::Test {
protected:
    // Declared before the model because the model's initializer calls folder.store(). Members are
    // destroyed in reverse order, so the folder also outlives the model.
    test::ModelFolder folder;
    std::unique_ptr<AppModel> model = std::make_unique<AppModel>(false, folder.store());

    // The body runs before any member is destroyed, so the model is shut down while it and its
    // folder still exist. It acts on whichever model is current, including one that
    // storedProfile() put in place.
    ~EditorSessionTest() override { model->shutdown(); }

    QString password() const { return environment("FTP_FIXTURE_PASSWORD"); }

    // A plain-FTP profile on the fixture, with both selections and a port
    // of its own, known to the model.
    Profile storedProfile(const std::optional<QString> &sessionPassword)
    {
        Profile profile = test::fixtureProfile(QStringLiteral("/site"), folder.localFolder(QStringLiteral("local")));
        profile.name = QStringLiteral("Stored");
        profile.port = 2121;
        profile.enabled = false;
        profile.needsDownload = true;
        profile.initialDownloadSelection = someSelection();
        profile.syncSelection = someSelection();
        // Tests whether a password was given, not whether it has text: an empty string would still
        // take this branch and keep the model.
        if (sessionPassword) {
            model->save(profile, *sessionPassword, Baseline{});
        } else {
            // Saved by an earlier run: the keyring holds the password, the
            // session does not.
            model->save(profile, QStringLiteral("in the keyring"), Baseline{});
            // The next line constructs the new model before the assignment destroys the old one,
            // so both exist for a moment on the same store. Shutting down first means the old one
            // is no longer at work by then.
            model->shutdown();
            model = std::make_unique<AppModel>(false, folder.store());
        }
        // Returns the model's own record instead of the local variable, so tests start from what a
        // user would open in the editor.
        return *model->profile(profile.id);
    }

    // A new, valid profile on the fixture that starts nothing when saved.
    Profile newProfile(const QString &localName = QStringLiteral("new"))
    {
        Profile profile = test::fixtureProfile(QStringLiteral("/site"), folder.localFolder(localName));
        profile.name = QStringLiteral("New");
        return profile;
    }
};

TEST_F(EditorSessionTest, LoadingEndsAtOnceWhenNoKeyringReadIsNeeded)
{
    const Profile stored = storedProfile(QStringLiteral("session secret"));
    // Created after storedProfile(), so the write made by that save is not counted in arrived().
    // Holding makes a stray read visible: it would be stuck at the gate and the phase could not
    // become idle inside load().
    KeyringGate gate(KeyringGate::Mode::hold);
    for (const bool isStored : {false, true}) {
        SCOPED_TRACE(isStored ? "stored profile" : "new profile");
        // The last argument is the profile as stored; nullopt is what makes this a new one.
        EditorSession session(*model, isStored ? stored : Profile(), isStored ? std::optional(stored) : std::nullopt);
        QSignalSpy loaded(&session, &EditorSession::loaded);
        EXPECT_EQ(session.phase(), Phase::loading);
        EXPECT_FALSE(session.canTestOrSave());
        EXPECT_TRUE(session.canChoose());
        EXPECT_TRUE(session.load());
        // No event loop has run since load() was called, so an idle phase and one loaded signal
        // show that everything happened within the call.
        EXPECT_EQ(session.phase(), Phase::idle);
        EXPECT_EQ(loaded.count(), 1);
        EXPECT_TRUE(session.canTestOrSave());
        EXPECT_EQ(session.password(), isStored ? QStringLiteral("session secret") : QString());
        // A new profile starts watching and downloads nothing; a stored one
        // takes its own switches.
        EXPECT_EQ(session.startOnSave(), isStored ? stored.enabled : true);
        // storedProfile() sets needsDownload, so the switch is on for the stored pass (true) and
        // off for the new one (false).
        EXPECT_EQ(session.downloadFirst(), isStored);
        EXPECT_EQ(session.message(), std::nullopt);
        // Once only: a second appearance keeps what the user changed.
        session.setStartOnSave(!session.startOnSave());
        EXPECT_FALSE(session.load());
        // The stored profile is disabled, so its switch went from false to true; the new profile's
        // went from true to false. A second load that reset the switches would undo both.
        EXPECT_EQ(session.startOnSave(), !(isStored ? stored.enabled : true));
        EXPECT_EQ(loaded.count(), 1);
    }
    EXPECT_EQ(gate.arrived(), 0);
}

TEST_F(EditorSessionTest, TheKeyringIsReadOffTheMainThread)
{
    // No session password, so load() has to go to the keyring.
    const Profile stored = storedProfile(std::nullopt);
    KeyringGate gate(KeyringGate::Mode::hold);
    EditorSession session(*model, stored, stored);
    QSignalSpy loaded(&session, &EditorSession::loaded);
    session.load();
    EXPECT_EQ(session.phase(), Phase::loading);

    // The read waits at the gate while the event loop goes on.
    bool fired = false;
    // A zero timer fires only when the event loop runs. Had the read been made on this thread,
    // load() would have blocked at the gate and this line would not be reached.
    QTimer::singleShot(0, [&fired] { fired = true; });
    ASSERT_TRUE(waitFor(serverSeconds, [&] { return fired && gate.holding(); }));
    EXPECT_EQ(session.phase(), Phase::loading);
    // Neither a test nor a save starts before the password is there.
    session.testConnection();
    session.save();
    // An accepted call would have moved the phase to testing or saving.
    EXPECT_EQ(session.phase(), Phase::loading);
    EXPECT_EQ(loaded.count(), 0);

    gate.open();
    // The result comes back through the event loop, so opening the gate alone does not change the
    // phase yet.
    ASSERT_TRUE(waitFor(serverSeconds, [&] { return loaded.count() == 1; }));
    EXPECT_EQ(session.phase(), Phase::idle);
    EXPECT_EQ(session.password(), QStringLiteral("in the keyring"));
    EXPECT_EQ(session.message(), std::nullopt);
    // Kept for the session, as a read through the model would be.
    EXPECT_EQ(model->sessionPassword(stored.id), QStringLiteral("in the keyring"));
}

TEST_F(EditorSessionTest, AFailedReadShowsTheKeyringsErrorAndKeepsWhatWasTyped)
{
    const Profile stored = storedProfile(std::nullopt);
    // With the entry gone and no session password in the rebuilt model, the read has nothing to
    // find and must fail, in both passes.
    PasswordStore::remove(stored.id);
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed while reading" : "nothing typed");
        KeyringGate gate(KeyringGate::Mode::hold);
        EditorSession session(*model, stored, stored);
        session.load();
        // Waiting until the read is at the gate fixes the order: the typing below falls between
        // the start of the read and its failure.
        ASSERT_TRUE(waitFor(serverSeconds, [&] { return gate.holding(); }));
        if (typed)
            session.edit(editor::formField(FieldKind::password), QStringLiteral("typed"));
        gate.open();
        ASSERT_TRUE(waitFor(serverSeconds, [&] { return session.phase() == Phase::idle; }));
        EXPECT_EQ(session.password(), typed ? QStringLiteral("typed") : QString());
        ASSERT_TRUE(session.message());
        EXPECT_FALSE(session.message()->good);
        EXPECT_TRUE(session.message()->text.startsWith(QStringLiteral("Keyring: "))) << session.message()->text.toStdString();
        // Text typed into the form does not become the session password by itself. The second pass
        // also depends on this, as a remembered password would spare it the read.
        EXPECT_EQ(model->sessionPassword(stored.id), std::nullopt);
    }
}

TEST_F(EditorSessionTest, OnlyANewValueOfAConnectionFieldDropsTheSelections)
{
    const Profile stored = storedProfile(QStringLiteral("secret"));
    struct Case {
        const char *field;
        QString typed;
        bool drops;
    };
    // Port cases are measured against the stored 2121: "2122" is another number and drops both
    // selections, while " 2121 " is the same number once trimmed and keeps them.
    const Case cases[] = {
        {"editorHost", QStringLiteral("example.org"), true},
        {"editorUsername", QStringLiteral("someone"), true},
        {"editorRemoteFolder", QStringLiteral("/elsewhere"), true},
        {"editorPort", QStringLiteral("2122"), true},
        {"editorName", QStringLiteral("Renamed"), false},
        {"editorLocalFolder", QStringLiteral("/elsewhere"), false},
        {"editorPassword", QStringLiteral("other"), false},
        // The same value again, however written, is no change.
        {"editorPort", QStringLiteral(" 2121 "), false},
        {"editorHost", stored.host, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.typed.toStdString());
        // A new session for each case, since a selection dropped by one edit would still be
        // missing in the next case.
        EditorSession session(*model, stored, stored);
        session.load();
        session.edit(fieldNamed(c.field), c.typed);
        EXPECT_EQ(session.draft().syncSelection.has_value(), !c.drops);
        EXPECT_EQ(session.draft().initialDownloadSelection.has_value(), !c.drops);
    }

    // A protocol drops them too, and brings its own port over a typed one.
    EditorSession session(*model, stored, stored);
    session.load();
    session.chooseProtocol(TransferProtocol::implicitTLS);
    EXPECT_FALSE(session.draft().syncSelection);
    EXPECT_FALSE(session.draft().initialDownloadSelection);
    // The port was 2121 and becomes 990. Both the draft's number and the field's text are checked,
    // so the form cannot show one port and save another.
    EXPECT_EQ(session.draft().port, 990);
    EXPECT_EQ(session.text(editor::formField(FieldKind::port)), QStringLiteral("990"));

    // The exclusions are no connection field.
    EditorSession other(*model, stored, stored);
    other.load();
    other.setExclusions(QStringLiteral("*.log"));
    EXPECT_EQ(other.draft().exclusions, QStringLiteral("*.log"));
    // Compares the contents, not just the presence, so a selection that was swapped for another
    // one would fail here.
    EXPECT_EQ(other.draft().syncSelection, stored.syncSelection);
}

TEST_F(EditorSessionTest, TheDownloadSwitchAsksForItsPickerOnlyWhenLoadedAndWithoutASelection)
{
    struct Case {
        const char *name;
        bool load;
        bool selection;
        bool asks;
    };
    // The picker is wanted when load is true and selection is false: true and not false gives
    // true, true and not true gives false, and without load the answer is false whatever the
    // selection.
    const Case cases[] = {
        {"loaded, no selection", true, false, true},
        {"loaded, a selection", true, true, false},
        {"still loading", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Profile draft = newProfile();
        // An empty selection that is present counts as a selection; only a missing one makes the
        // switch ask.
        if (c.selection)
            draft.initialDownloadSelection = DownloadSelection();
        EditorSession session(*model, draft, std::nullopt);
        if (c.load)
            session.load();
        QSignalSpy wanted(&session, &EditorSession::pickerWanted);
        session.setDownloadFirst(true);
        EXPECT_TRUE(session.downloadFirst());
        ASSERT_EQ(wanted.count(), c.asks ? 1 : 0);
        if (c.asks) {
            // The first index picks the emission, the second its argument.
            EXPECT_EQ(wanted.at(0).at(0).value<PickerMode>(), PickerMode::initialDownload);
        }
        // Off asks for nothing.
        session.setDownloadFirst(false);
        EXPECT_EQ(wanted.count(), c.asks ? 1 : 0);
    }
}

TEST_F(EditorSessionTest, APickerOpensOnTheValidatedDraftOrShowsWhyNot)
{
    const Profile stored = storedProfile(QStringLiteral("secret"));
    EditorSession session(*model, stored, stored);
    session.load();
    // The owed download without a selection does not fail browsing.
    session.applyPicked(PickerMode::initialDownload, DownloadSelection());
    const std::optional<EditorSession::PickerRequest> request = session.browse(PickerMode::syncContents);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->mode, PickerMode::syncContents);
    // The stored profile has needsDownload set; the copy handed to the picker has it cleared,
    // while the session's own profile is what gets saved later.
    EXPECT_FALSE(request->profile.needsDownload);
    EXPECT_EQ(request->password, QStringLiteral("secret"));
    EXPECT_EQ(request->selection, std::optional(DownloadSelection()));
    EXPECT_EQ(session.message(), std::nullopt);

    EditorSession empty(*model, Profile(), std::nullopt);
    empty.load();
    // No request comes back for a draft that fails validation; the reason goes into the session's
    // message instead.
    EXPECT_FALSE(empty.browse(PickerMode::syncContents));
    EXPECT_EQ(empty.message(),
              std::optional(EditorSession::Message{QStringLiteral("Enter a name, server, username and local folder.")}));
}

TEST_F(EditorSessionTest, ASaveWritesTheKeyringOffTheMainThreadAndThenStores)
{
    // Holding the write opens a window between the start of the save and its end, in which the
    // order of keyring and store can be observed.
    KeyringGate gate(KeyringGate::Mode::hold);
    EditorSession session(*model, newProfile(), std::nullopt);
    session.load();
    // A new profile's switch is on after load(), so it is turned off here to keep the saved
    // profile from starting to watch.
    session.setStartOnSave(false);
    session.edit(editor::formField(FieldKind::password), QStringLiteral("new secret"));
    QSignalSpy finished(&session, &EditorSession::saveFinished);
    session.save();
    EXPECT_EQ(session.phase(), Phase::saving);
    EXPECT_EQ(session.saveButtonTitle(), QStringLiteral("Saving…"));
    EXPECT_FALSE(session.canCancel());
    EXPECT_FALSE(session.canChoose());

    // The scan, then the write, which waits at the gate: nothing is stored
    // yet, and the event loop goes on.
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    ASSERT_TRUE(waitFor(serverSeconds, [&] { return fired && gate.holding(); }));
    // The keyring comes first and the profile second, so a refused write can still leave the model
    // untouched.
    EXPECT_TRUE(model->profiles().isEmpty());
    EXPECT_EQ(session.phase(), Phase::saving);

    gate.open();
    ASSERT_TRUE(waitFor(serverSeconds, [&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(session.phase(), Phase::idle);
    ASSERT_EQ(model->profiles().size(), 1);
    // One arrival in total: loading a new profile reads nothing and the save writes once. It is
    // counted before the direct read below, which could add to it.
    EXPECT_EQ(gate.arrived(), 1);
    const QUuid id = model->profiles().at(0).id;
    EXPECT_EQ(PasswordStore::read(id), QStringLiteral("new secret"));
    EXPECT_EQ(model->sessionPassword(id), QStringLiteral("new secret"));
}

TEST_F(EditorSessionTest, AKeyringRefusalLeavesTheProfileUnsaved)
{
    KeyringGate gate(KeyringGate::Mode::refuse);
    EditorSession session(*model, newProfile(), std::nullopt);
    session.load();
    QSignalSpy finished(&session, &EditorSession::saveFinished);
    // No password was typed, yet the save still goes to the keyring, which is how the refusal is
    // reached.
    session.save();
    ASSERT_TRUE(waitFor(serverSeconds, [&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(session.message(), std::optional(EditorSession::Message{KeyringGate::refusal()}));
    EXPECT_EQ(session.phase(), Phase::idle);
    EXPECT_TRUE(model->profiles().isEmpty());
}

TEST_F(EditorSessionTest, ASaveTheModelRefusesWritesNoKeyring)
{
    // Another switched-on profile watches the same local folder.
    Profile first = newProfile(QStringLiteral("shared"));
    // Both sides of the clash must be active: this one through enabled, the other through its
    // switch, which is on after load() for a new profile.
    first.enabled = true;
    model->save(first, QStringLiteral("secret"), Baseline{});
    KeyringGate gate(KeyringGate::Mode::pass);
    Profile second = newProfile();
    // Only the folder is taken over; the second profile remains a separate one with an id of its
    // own.
    second.localFolder = first.localFolder;
    EditorSession session(*model, second, std::nullopt);
    session.load();
    QSignalSpy finished(&session, &EditorSession::saveFinished);
    session.save();
    ASSERT_TRUE(waitFor(serverSeconds, [&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(session.message(),
              std::optional(EditorSession::Message{QStringLiteral(
                  "Another active profile already watches this local folder. Pause it before using this profile.")}));
    // The conflict is found before any keyring call, so no password is left behind for a profile
    // that was never stored.
    EXPECT_EQ(gate.arrived(), 0);
    EXPECT_EQ(model->profiles().size(), 1);
}

TEST_F(EditorSessionTest, NoKeyringCallForAnUnchangedPasswordOrADemoModel)
{
    const Profile stored = storedProfile(QStringLiteral("secret"));
    AppModel demo(true);
    // Passing instead of holding lets an unwanted call go through, so the test fails on the count
    // at the end and does not run into the time limit. Both models are set up before the gate
    // exists.
    KeyringGate gate(KeyringGate::Mode::pass);
    struct Case {
        const char *name;
        AppModel &model;
        Profile draft;
        std::optional<Profile> original;
    };
    Case cases[] = {
        {"unchanged session password", *model, stored, stored},
        {"demo model", demo, newProfile(), std::nullopt},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession session(c.model, c.draft, c.original);
        session.load();
        QSignalSpy finished(&session, &EditorSession::saveFinished);
        session.save();
        ASSERT_TRUE(waitFor(serverSeconds, [&] { return finished.count() == 1; }));
        EXPECT_TRUE(finished.at(0).at(0).toBool()) << (session.message() ? session.message()->text.toStdString() : "");
    }
    EXPECT_EQ(gate.arrived(), 0);
    // The fixture's destructor shuts down only its own model, so this local one needs its own
    // call.
    demo.shutdown();
}

TEST_F(EditorSessionTest, ASaveGoesOnWhenItsSessionHasGone)
{
    KeyringGate gate(KeyringGate::Mode::hold);
    // Held by pointer so that it can be destroyed in the middle of its save.
    auto session = std::make_unique<EditorSession>(*model, newProfile(), std::nullopt);
    session->load();
    session->setStartOnSave(false);
    session->save();
    // The write has to be under way before the session goes; otherwise this would not show that a
    // save already started is carried through.
    ASSERT_TRUE(waitFor(serverSeconds, [&] { return gate.holding(); }));
    session.reset();
    gate.open();
    // With the session gone there is no saveFinished to wait for, so the model's list is the only
    // sign that the save has ended.
    ASSERT_TRUE(waitFor(serverSeconds, [&] { return model->profiles().size() == 1; }));
}

TEST_F(EditorSessionTest, TheConnectionTestListsTheRemoteFolder)
{
    EditorSession session(*model, newProfile(), std::nullopt);
    session.load();
    session.edit(editor::formField(FieldKind::password), password());
    QSignalSpy finished(&session, &EditorSession::testFinished);
    session.testConnection();
    EXPECT_EQ(session.phase(), Phase::testing);
    EXPECT_FALSE(session.canTestOrSave());
    EXPECT_FALSE(session.canChoose());
    // Unlike a save, which refuses cancelling while it runs, a test can be cancelled.
    EXPECT_TRUE(session.canCancel());
    ASSERT_TRUE(waitFor(serverSeconds, [&] { return finished.count() == 1; }));
    EXPECT_EQ(session.phase(), Phase::idle);
    ASSERT_TRUE(session.message());
    EXPECT_TRUE(session.message()->good);
    // Only the start of the text is compared, as the part in the parentheses is not fixed here.
    EXPECT_TRUE(session.message()->text.startsWith(QStringLiteral("Connected. The remote folder is readable (")));
    // Testing works on the draft alone and stores no profile.
    EXPECT_TRUE(model->profiles().isEmpty());
}

TEST_F(EditorSessionTest, ACancelledTestLeavesNoMessage)
{
    test::writeFile(environment("FTP_FIXTURE_SITE") + QStringLiteral("/slow/inside.txt"), "slow");
    Profile draft = newProfile();
    // The same folder as the one written above, seen from the server: the fixture serves its site
    // folder as "/site".
    draft.remoteFolder = QStringLiteral("/site/slow");
    EditorSession session(*model, draft, std::nullopt);
    session.load();
    session.edit(editor::formField(FieldKind::password), password());
    QSignalSpy finished(&session, &EditorSession::testFinished);
    session.testConnection();
    // Let curl start, then cut it off.
    test::waitFor(0.5, [] { return false; });
    session.cancelTest();
    // A cancelled test still announces its end once, and only then is the session idle again.
    ASSERT_TRUE(waitFor(serverSeconds, [&] { return finished.count() == 1; }));
    EXPECT_EQ(session.phase(), Phase::idle);
    EXPECT_EQ(session.message(), std::nullopt);
}

} // namespace
} // namespace corvane
