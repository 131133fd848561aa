// The profile editor on real widgets, with a model on a temporary store and
// the loopback fixture: filling a stored profile changes nothing, the
// reactions of the connection fields, the connection test, the pickers it
// opens and saving through the model.

#include "EditorTestSupport.h"
#include "KeyringGate.h"
#include "PaintWatch.h"

#include "editor/EditorSession.h"
#include "editor/RemoteBrowserModel.h"
#include "editor/widgets/ProfileEditor.h"
#include "editor/widgets/RemoteDownloadPicker.h"
#include "engine/AppModel.h"
#include "kit/Icons.h"
#include "kit/PlainText.h"
#include "kit/SymbolView.h"
#include "model/PasswordStore.h"
#include "model/SavedState.h"
#include "model/StateStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace corvane;
using namespace corvane::testing;

namespace {

using Phase = editor::EditorSession::Phase;

// Upper limit in milliseconds for waits on the fixture server. The QTRY macros go on as soon as
// their condition holds, so the length costs time only when something fails.
constexpr int serverTimeout = 15000;

// Compared word for word with the status line, both after a click with an empty host and when the
// editor opens straight into the sync contents with a blank draft.
const QString validationMessage = QStringLiteral("Enter a name, server, username and local folder.");
const QString hostMessage =
    QStringLiteral("Use a hostname or IPv4 address without ftp://, a path or a port. Enter the port separately.");

// A selection of one folder. It differs from everything() and from the sync selection in
// storedProfile(), so a test can tell which of the three it has been given.
DownloadSelection someSelection()
{
    return DownloadSelection(PathMap<bool>{{RelativePath(QStringLiteral("nested folder")), true}});
}

// An editor over a window of its own, as the main window shows it.
struct OpenEditor {
    // Owns the editor through Qt's parent and child relation: destroying the window deletes the
    // editor too, so the editor must not be held by a second owner.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Becomes null when the editor is deleted, which one test does by hand. The lookups below go
    // through it, so they may not be called after that.
    QPointer<ProfileEditor> editor;

    // Shows the window first and then opens the dialog on it. Passing no original makes the editor
    // treat the draft as a new profile. open() returns without waiting for the dialog to finish,
    // so the test goes on to work the widgets itself.
    OpenEditor(AppModel &model, const Profile &draft, const std::optional<Profile> &original,
               editor::EditorOpening opening = editor::EditorOpening::form)
    {
        window->resize(800, 800);
        window->show();
        editor = new ProfileEditor(model, draft, original, opening, window.get());
        editor->open();
    }

    // Looks a widget up by object name and type among the editor's descendants, hidden ones
    // included. A wrong type counts as missing: asking for a QPushButton under the name of a check
    // box ends the run.
    template <class T = QWidget>
    T *find(const char *name) const
    {
        T *widget = editor->findChild<T *>(QString::fromLatin1(name));
        // QVERIFY cannot stand here, because its bare return does not compile in a function that
        // returns a pointer. qFatal ends the whole program with the name that was asked for,
        // instead of a crash on a null pointer later.
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    // The state the window is bound to.
    const editor::EditorSession &session() const { return *find<editor::EditorSession>("editorSession"); }
    Phase phase() const { return session().phase(); }
    // False without any message as well as with a bad one, so a test that expects a failure also
    // checks that status() is not empty.
    bool testOK() const { return session().message() && session().message()->good; }
    bool checked(const char *name) const { return find<QCheckBox>(name)->isChecked(); }
    QLineEdit *field(const char *name) const { return find<QLineEdit>(name); }
    // Text left over in a hidden status row counts as no status. Visibility is asked relative to
    // the editor, so the answer does not depend on whether the editor itself is on screen.
    QString status() const
    {
        return find<QWidget>("editorStatus")->isVisibleTo(editor) ? find<QLabel>("editorStatusText")->text()
                                                                  : QString();
    }
    QString statusSymbol() const { return find<kit::SymbolView>("editorStatusIcon")->symbol(); }
    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Chooses a protocol with the keyboard, one step at a time, as a user
    // moving through the closed menu does.
    void chooseProtocol(int index) const
    {
        // Entries passed on the way are really chosen and their reactions run: from index 0 to
        // index 2 the menu stops at index 1 first. The index must be one the menu has, since the
        // loop ends only when it is reached.
        auto *menu = find<QComboBox>("editorProtocol");
        menu->setFocus();
        while (menu->currentIndex() != index)
            QTest::keyClick(menu, menu->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    // A click on a switch's box, at the left of its row.
    void toggle(const char *name) const
    {
        // A QCheckBox ignores clicks beyond its box and text, and the middle of a wide row can lie
        // there. A point 8 pixels from the left edge, at half the height, lands on the box.
        auto *box = find<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
};

} // namespace

// Qt Test runs initTestCase() once and then init() and cleanup() around each test, or around each
// row where a function ending in _data supplies rows. So tests start with a new model on an empty
// store, while the local folder and the fixture's files are shared by the whole run and must not
// be changed in ways a later test would notice.
class ProfileEditorTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Held in canonical form, because paths built from it are compared with folders the editor has
    // resolved itself.
    QString m_root;
    // Replaced for each test. Some tests also replace it midway, after shutdown(), to get a model
    // that has to load its state from the store again.
    std::unique_ptr<AppModel> m_model;

    // Emptied before each test by init(). A second model on the same folder shows what was really
    // written.
    QString storeFolder() const { return m_root + QStringLiteral("/state"); }
    QString localFolder() const { return m_root + QStringLiteral("/local"); }

    // The profile most tests start from. Its values are chosen to show unwanted changes: port 2121
    // is no protocol's default, so a reset to 21 or 990 is visible, and the two selections differ,
    // so one cannot pass for the other. Nothing is expected to answer on 2121; tests that need a
    // connection put in the fixture's port.
    Profile storedProfile() const
    {
        Profile profile = fixtureProfile(QStringLiteral("/site"), localFolder());
        profile.name = QStringLiteral("Stored");
        profile.port = 2121;
        profile.enabled = false;
        profile.initialDownloadSelection = someSelection();
        profile.syncSelection = DownloadSelection(PathMap<bool>{{RelativePath(QStringLiteral("existing.txt")), true}});
        return profile;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends the standard paths to Qt's test locations, so that the run does not touch the
        // user's own settings and data. It has to come before anything asks for such a path.
        QStandardPaths::setTestModeEnabled(true);
        kit::installIconTheme();
        // The temporary folder may itself be reached through a symbolic link, as on macOS. Without
        // resolving it here, a folder resolved by the editor would not compare equal to
        // localFolder().
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        QDir().mkpath(localFolder());
        writeFile(localFolder() + QStringLiteral("/index.html"), "local");
        const QString site = serverSite();
        // The connection test later expects the message to say "3 items", so the number of files
        // in this folder matters.
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            writeFile(site + QStringLiteral("/three/") + QLatin1String(name), "x");
        // Makes sure the folder exists which the slow connection tests open.
        writeFile(site + QStringLiteral("/slow/inside.txt"), "slow");
    }

    void init()
    {
        // Must happen before the model is built, otherwise the model would load the profiles the
        // previous test left behind.
        QDir(storeFolder()).removeRecursively();
        m_model = std::make_unique<AppModel>(false, StateStore(storeFolder()));
    }

    void cleanup()
    {
        // Runs after a failed test too. By now the editor of the test is gone with the test's
        // local variables, so no window still refers to the model when it is destroyed.
        m_model->shutdown();
        m_model.reset();
    }

    void aNewProfileStartsFromTheDefaults()
    {
        OpenEditor open(*m_model, Profile(), std::nullopt);
        // With no stored profile there is no password to fetch, so the editor is ready at once and
        // need not be waited for.
        QVERIFY(open.phase() != Phase::loading);
        QCOMPARE(open.find<QLabel>("editorTitle")->text(), QStringLiteral("New sync profile"));
        QCOMPARE(open.field("editorPort")->text(), QStringLiteral("21"));
        QCOMPARE(open.find<QComboBox>("editorProtocol")->currentText(), QStringLiteral("FTPS (TLS)"));
        QCOMPARE(open.field("editorRemoteFolder")->text(), QStringLiteral("/public_html"));
        QVERIFY(open.find<QCheckBox>("editorStartOnSave")->isChecked());
        QVERIFY(!open.find<QCheckBox>("editorDownloadFirst")->isChecked());
        QVERIFY(open.field("editorPassword")->text().isEmpty());
        QCOMPARE(open.field("editorPassword")->echoMode(), QLineEdit::Password);
        QCOMPARE(open.find<QLabel>("editorSyncSummary")->text(), QStringLiteral("All files in the local folder"));
        QCOMPARE(open.find<QLabel>("editorTransportCaption")->text(),
                 QStringLiteral("TLS encrypts transfers and verifies the server certificate."));
        QCOMPARE(open.find<kit::SymbolView>("editorTransportIcon")->symbol(), QStringLiteral("lock.shield"));
        // The two notes exclude each other here: with the download switch off, the note on
        // watching shows and the one on downloading does not.
        QVERIFY(open.find<QLabel>("editorWatchNote")->isVisibleTo(open.editor));
        QVERIFY(!open.find<QWidget>("editorDownloadNote")->isVisibleTo(open.editor));
        QVERIFY(!open.find<QWidget>("editorExclusions")->isVisibleTo(open.editor));
        QCOMPARE(open.status(), QString());
        QCOMPARE(open.button("editorSave")->text(), QStringLiteral("Create profile"));
        // The default button of a dialog is the one that Return presses.
        QVERIFY(open.button("editorSave")->isDefault());
        // The 770-pixel window is capped to the (here 600-pixel) screen; its form scrolls.
        QVERIFY(open.editor->frameGeometry().height() <= open.editor->screen()->availableGeometry().height());
        QCOMPARE(open.field("editorName")->accessibleName(), QStringLiteral("Profile name"));
        // The exclusions are folded away at first, and a click on the group's heading unfolds
        // them. Tests that type into them have to do the same first.
        QTest::mouseClick(open.find<QWidget>("editorAdvanced"), Qt::LeftButton);
        QVERIFY(open.find<QWidget>("editorExclusions")->isVisibleTo(open.editor));
        QCOMPARE(open.find<QPlainTextEdit>("editorExclusions")->toPlainText(), Profile::defaultExclusions());
    }

    void aStoredProfileSavedUnchangedKeepsItsPortAndSelections()
    {
        Profile stored = storedProfile();
        m_model->save(stored, QStringLiteral("kept secret"), Baseline{});
        // Read back from the model, so that the comparisons below use the profile as the model
        // holds it after saving, not as it was handed in.
        stored = *m_model->profile(stored.id);
        {
            OpenEditor open(*m_model, stored, stored);
            QCOMPARE(open.find<QLabel>("editorTitle")->text(), QStringLiteral("Edit sync profile"));
            QCOMPARE(open.field("editorPort")->text(), QStringLiteral("2121"));
            // Needs no waiting, unlike the keyring tests below: the save just above left the
            // password in the model's session.
            QCOMPARE(open.field("editorPassword")->text(), QStringLiteral("kept secret"));
            QVERIFY(!open.find<QCheckBox>("editorStartOnSave")->isChecked());
            // Filling the fields sets off the same change signals as typing. If the editor took
            // them for edits, the host field alone would clear both selections, and this
            // comparison would fail.
            QCOMPARE(open.session().draft(), stored);
            QCOMPARE(open.find<QLabel>("editorSyncSummary")->text(), QStringLiteral("Custom file and folder selection"));
            QCOMPARE(open.button("editorSave")->text(), QStringLiteral("Save changes"));

            // The spy has to exist before the click, or it could miss a save that finishes
            // quickly.
            QSignalSpy finished(open.editor.data(), &ProfileEditor::saveFinished);
            open.click("editorSave");
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, serverTimeout);
            // The signal's argument tells whether the save succeeded. The signal is sent after a
            // failure too, so counting it is not enough.
            QCOMPARE(finished.at(0).at(0).toBool(), true);
            QCOMPARE(open.editor->result(), int(QDialog::Accepted));
            QVERIFY(!open.editor->isVisible());
        }
        QCOMPARE(*m_model->profile(stored.id), stored);
        // And so it stands in the saved state.
        AppModel reloaded(false, StateStore(storeFolder()));
        // Exactly one profile: saving an edited profile replaces the stored one and does not add a
        // second.
        QCOMPARE(reloaded.profiles().size(), 1);
        QCOMPARE(reloaded.profiles().at(0), stored);
        QCOMPARE(reloaded.profiles().at(0).port, 2121);
        reloaded.shutdown();
    }

    void aStoredProfileThatOwesItsDownloadShowsItsSwitches()
    {
        Profile stored = storedProfile();
        // An owed download is what turns the switch on when the editor opens. The selection that
        // storedProfile() sets comes along with it, so there is nothing left to ask.
        stored.needsDownload = true;
        m_model->save(stored, QStringLiteral("kept secret"), Baseline{});
        stored = *m_model->profile(stored.id);
        OpenEditor open(*m_model, stored, stored);
        QVERIFY(!open.find<QCheckBox>("editorStartOnSave")->isChecked());
        QVERIFY(open.find<QCheckBox>("editorDownloadFirst")->isChecked());
        QCOMPARE(open.find<QLabel>("editorDownloadSummary")->text(), QStringLiteral("Custom file and folder selection"));
        QVERIFY(open.button("editorChooseDownload")->isVisibleTo(open.editor));
        // Filling the switch from the profile opens no picker. Compare
        // downloadFirstAsksForItsContents(), where the user turns the switch on without a
        // selection and the picker appears at once.
        QVERIFY(!open.editor->picker());
        QCOMPARE(open.field("editorPassword")->text(), QStringLiteral("kept secret"));

        // Shown again, the editor keeps what the user changed.
        open.toggle("editorDownloadFirst");
        open.field("editorPassword")->setText(QStringLiteral("typed"));
        // Hiding and showing sends the show event a second time. If the editor filled its fields
        // on each one, the typed password would be replaced by the stored one.
        open.editor->hide();
        open.editor->show();
        QVERIFY(!open.find<QCheckBox>("editorDownloadFirst")->isChecked());
        QCOMPARE(open.field("editorPassword")->text(), QStringLiteral("typed"));
    }

    void anUnreadablePasswordLeavesTheEditorUsable()
    {
        // A stored profile whose password is nowhere: neither in the session
        // nor in the keyring.
        const Profile stored = storedProfile();
        // The profile is handed over as the original although the model was never given it, so no
        // password was stored for it either.
        OpenEditor open(*m_model, stored, stored);
        // The keyring is asked on a background task.
        QTRY_VERIFY(open.phase() != Phase::loading);
        // A failed read ends in an empty field with a message, not in a blocked window: saving
        // stays possible, so the user can type the password again.
        QVERIFY(open.field("editorPassword")->text().isEmpty());
        QVERIFY(!open.status().isEmpty());
        QCOMPARE(open.statusSymbol(), QStringLiteral("exclamationmark.circle.fill"));
        QVERIFY(open.button("editorSave")->isEnabled());
    }

    void theWindowGoesOnPaintingWhileTheKeyringIsBusy()
    {
        // The password in the keyring, not yet in the session.
        Profile stored = storedProfile();
        m_model->save(stored, QStringLiteral("in the keyring"), Baseline{});
        // A second model on the same store has the profile but not the password in its session, so
        // the editor has to go to the keyring for it.
        m_model->shutdown();
        m_model = std::make_unique<AppModel>(false, StateStore(storeFolder()));
        stored = *m_model->profile(stored.id);

        // Optional, so that the editor can be built while the first gate is up and still live on
        // after that gate's scope, through the second one.
        std::optional<OpenEditor> open;
        {
            // The read waits at the gate, as for an unlock prompt; meanwhile
            // the window paints and its test and save wait.
            test::KeyringGate reading(test::KeyringGate::Mode::hold);
            // Built only after the gate is in place, since the editor starts its read as it opens.
            // The other way round, the read could be over before the gate holds it.
            open.emplace(*m_model, stored, stored);
            // The read starts on a background task, so it may take a moment to arrive. Without
            // this wait, the checks below could run before anything is blocked.
            QTRY_VERIFY(reading.holding());
            QVERIFY(open->editor->isVisible());
            QVERIFY(!open->button("editorSave")->isEnabled());
            QVERIFY(!open->button("editorTest")->isEnabled());
            // Painting again while the read is held shows that the window's own thread is not the
            // one waiting for the keyring.
            QVERIFY(test::paintsAgain(open->editor));
            reading.open();
            QTRY_COMPARE(open->field("editorPassword")->text(), QStringLiteral("in the keyring"));
            QVERIFY(open->button("editorSave")->isEnabled());
        }
        {
            // A changed password is written at the gate while "Saving…" shows.
            test::KeyringGate writing(test::KeyringGate::Mode::hold);
            // The password must differ from the stored one for this part, which waits for a write
            // to reach the gate.
            open->field("editorPassword")->setText(QStringLiteral("changed"));
            open->click("editorSave");
            QTRY_VERIFY(writing.holding());
            QCOMPARE(open->button("editorSave")->text(), QStringLiteral("Saving…"));
            QVERIFY(!open->button("editorCancel")->isEnabled());
            QVERIFY(test::paintsAgain(open->editor));
            QVERIFY(open->editor->isVisible());
            writing.open();
            // The window closes only after the write has been let through; just above it was still
            // visible with the write held.
            QTRY_VERIFY(!open->editor->isVisible());
        }
        QCOMPARE(open->editor->result(), int(QDialog::Accepted));
        // Read straight from the keyring, not through the model, whose session could answer even
        // if the write had not happened.
        QCOMPARE(PasswordStore::read(stored.id), QStringLiteral("changed"));
    }

    // Each row makes one change to a stored FTP profile on port 2121. Changes to where the server
    // files are found (host, user, remote folder, port, protocol) make the chosen paths
    // meaningless and clear both selections. The other fields leave them alone.
    void theReactionsOfTheFields_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("protocol"); // -1: keep
        QTest::addColumn<bool>("clearsSelections");
        // The port after the change, expected in the draft and in the field alike.
        QTest::addColumn<int>("port");
        QTest::newRow("host") << "editorHost" << "x" << -1 << true << 2121;
        QTest::newRow("username") << "editorUsername" << "x" << -1 << true << 2121;
        QTest::newRow("remote folder") << "editorRemoteFolder" << "/x" << -1 << true << 2121;
        // The digit is added behind the stored port: 2121 followed by 0 gives 21210. The value is
        // outside the valid range, but that is checked on testing or saving, not while typing.
        QTest::newRow("port") << "editorPort" << "0" << -1 << true << 21210;
        // Choosing a protocol puts its own default port in place of the stored 2121: 990 for
        // implicit TLS and 21 in the next row.
        QTest::newRow("implicit TLS") << "" << "" << 2 << true << 990;
        QTest::newRow("FTPS back from FTP") << "" << "" << 0 << true << 21;
        QTest::newRow("name") << "editorName" << "x" << -1 << false << 2121;
        QTest::newRow("local folder") << "editorLocalFolder" << "x" << -1 << false << 2121;
        QTest::newRow("password") << "editorPassword" << "x" << -1 << false << 2121;
        QTest::newRow("exclusions") << "editorExclusions" << "x" << -1 << false << 2121;
    }

    void theReactionsOfTheFields()
    {
        QFETCH(QString, widget);
        QFETCH(QString, typed);
        QFETCH(int, protocol);
        QFETCH(bool, clearsSelections);
        QFETCH(int, port);
        Profile stored = storedProfile();
        // FTP is the middle entry of the menu, so both protocol rows are a single key press away
        // and no other protocol is passed on the way.
        stored.transport = TransferProtocol::ftp;
        OpenEditor open(*m_model, stored, stored);
        // Checked before the change, so that a selection found missing afterwards was cleared by
        // the change and not by filling the form.
        QCOMPARE(open.session().draft(), stored);
        if (!widget.isEmpty()) {
            // The temporary byte array lives until the end of the full expression, so the pointer
            // stays valid for the length of the call. It must not be kept in a variable.
            QWidget *target = open.find<QWidget>(widget.toLatin1().constData());
            // The exclusions are the one text area among the rows, and they sit in the folded
            // group, which has to be opened before the user could type there.
            if (qobject_cast<QPlainTextEdit *>(target))
                QTest::mouseClick(open.find<QWidget>("editorAdvanced"), Qt::LeftButton);
            QTest::keyClicks(target, typed);
        } else {
            open.chooseProtocol(protocol);
        }
        // A reference to the session's own draft. The keys above are handled before keyClicks()
        // returns, so it already holds the result.
        const Profile &draft = open.session().draft();
        QCOMPARE(draft.initialDownloadSelection.has_value(), !clearsSelections);
        QCOMPARE(draft.syncSelection.has_value(), !clearsSelections);
        // The draft's port is a 64-bit number, and QCOMPARE wants the same type on both sides.
        QCOMPARE(draft.port, int64_t(port));
        QCOMPARE(open.field("editorPort")->text(), QString::number(port));
        QCOMPARE(open.find<QLabel>("editorSyncSummary")->text(),
                 clearsSelections ? QStringLiteral("All files in the local folder")
                                  : QStringLiteral("Custom file and folder selection"));
    }

    // Characters other than digits must be dropped one by one as they are typed, without touching
    // the text, the draft or the selections.
    void thePortFieldTakesDigitsOnly_data()
    {
        QTest::addColumn<bool>("replace"); // select the stored "2121" first
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("clearsSelections");
        QTest::newRow("letters") << false << "abc" << "2121" << false;
        QTest::newRow("signs, blanks and punctuation") << false << "+- .,:e" << "2121" << false;
        // Refused characters do not take the accepted ones with them: from "x1y" only the 1 is
        // kept, behind the stored 2121, which gives 21211.
        QTest::newRow("letters between digits") << false << "x1y" << "21211" << true;
        // The whole port is selected here, and refused letters must not delete the selection
        // either.
        QTest::newRow("letters over the port") << true << "ftp" << "2121" << false;
        QTest::newRow("digits over the port") << true << "990" << "990" << true;
        // Empty while the user types; validation refuses it on saving.
        QTest::newRow("emptied") << true << "" << "" << true;
    }

    void thePortFieldTakesDigitsOnly()
    {
        QFETCH(bool, replace);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, clearsSelections);
        const Profile stored = storedProfile();
        OpenEditor open(*m_model, stored, stored);
        QLineEdit *port = open.field("editorPort");
        port->setFocus();
        // Puts the cursor behind the last digit, so that typed digits are added at the end
        // whatever the field does with the cursor when it gets the focus.
        QTest::keyClick(port, Qt::Key_End);
        if (replace) {
            QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
            // Typing replaces the selected port by itself. With nothing to type, Backspace is
            // needed to empty the field.
            if (typed.isEmpty())
                QTest::keyClick(port, Qt::Key_Backspace);
        }
        QTest::keyClicks(port, typed);
        QCOMPARE(port->text(), shown);
        // An empty field stands in the draft as port 0, which is out of range and therefore
        // refused on saving.
        QCOMPARE(open.session().draft().port, shown.isEmpty() ? 0 : shown.toLongLong());
        QCOMPARE(open.session().draft().syncSelection.has_value(), !clearsSelections);
        QCOMPARE(open.session().draft().initialDownloadSelection.has_value(), !clearsSelections);
        // If no digit was accepted, the draft must equal the stored profile in full, not just in
        // its port.
        if (!clearsSelections)
            QCOMPARE(open.session().draft(), stored);
    }

    void theExclusionsKeepEveryCharacterAsTyped_data()
    {
        // The stored text, the lines typed at its end (each but the last
        // ended with Return) and the draft's exclusions afterwards. Line
        // breaks are the one thing that may change: they come back as line
        // feeds.
        QTest::addColumn<QString>("stored");
        // Joined by Return key presses, so an empty first entry means that typing starts with a
        // new line.
        QTest::addColumn<QStringList>("lines");
        // QTextDocument::toPlainText() turns a no-break space into an ordinary one. File names may
        // contain either, so a draft read that way would exclude a different name than the one
        // typed.
        QTest::addColumn<QString>("expected");
        // U+00A0, the no-break space.
        QTest::newRow("no-break space typed") << QString() << QStringList{QStringLiteral("my\u00A0file.txt")}
                                              << QStringLiteral("my\u00A0file.txt");
        // The empty first line leaves the stored text as it is, then Return and "*.log" follow. An
        // edit elsewhere in the text must not change the stored no-break space.
        QTest::newRow("no-break space stored, another line typed")
            << QStringLiteral("keep\u00A0me") << QStringList{QString(), QStringLiteral("*.log")}
            << QStringLiteral("keep\u00A0me\n*.log");
        QTest::newRow("other spaces and joiners")
            << QString() << QStringList{QStringLiteral("a\u2007b\u202Fc\u200Dd\u3000e")}
            << QStringLiteral("a\u2007b\u202Fc\u200Dd\u3000e");
        QTest::newRow("lines typed") << QString() << QStringList{QStringLiteral("one"), QStringLiteral("two")}
                                     << QStringLiteral("one\ntwo");
        // CR LF counts as one line break and a lone CR as another, so the text has the three lines
        // a, b and c. The typed d lands behind the c, which gives "cd" as the last line.
        QTest::newRow("stored CR LF and CR become line feeds")
            << QStringLiteral("a\r\nb\rc") << QStringList{QStringLiteral("d")} << QStringLiteral("a\nb\ncd");
    }

    void theExclusionsKeepEveryCharacterAsTyped()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        Profile profile = storedProfile();
        profile.exclusions = stored;
        OpenEditor open(*m_model, profile, profile);
        QTest::mouseClick(open.find<QWidget>("editorAdvanced"), Qt::LeftButton);
        auto *exclusions = open.find<QPlainTextEdit>("editorExclusions");
        exclusions->setFocus();
        // Control and End go to the end of the whole text. End alone would stop at the end of the
        // first line, and the typed text would land in the middle of a stored text with several
        // lines.
        QTest::keyClick(exclusions, Qt::Key_End, Qt::ControlModifier);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(exclusions, Qt::Key_Return);
            // Each character as the key event that carries it, also those no
            // key of the test keyboard has.
            for (const QChar c : lines[i])
                QTest::sendKeyEvent(QTest::Click, exclusions, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QCOMPARE(open.session().draft().exclusions, expected);
    }

    void aLineBreakWithinALineIsALineFeed()
    {
        // Shift+Return breaks the line inside its paragraph; the draft gets a
        // line feed for it too.
        OpenEditor open(*m_model, Profile(), std::nullopt);
        QTest::mouseClick(open.find<QWidget>("editorAdvanced"), Qt::LeftButton);
        auto *exclusions = open.find<QPlainTextEdit>("editorExclusions");
        // A new profile comes with default exclusions; with them selected, the first typed
        // character replaces them all.
        exclusions->selectAll();
        QTest::keyClicks(exclusions, QStringLiteral("a"));
        // Qt stores this break as U+2028, the line separator, and not as a new paragraph. Left
        // unconverted, "a" and "b" would form one single line in the exclusions.
        QTest::keyClick(exclusions, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(exclusions, QStringLiteral("b"));
        QCOMPARE(open.session().draft().exclusions, QStringLiteral("a\nb"));
    }

    void theEditorOpensWithTheFocusInProfileName_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("new profile") << false;
        QTest::newRow("stored profile") << true;
    }

    void theEditorOpensWithTheFocusInProfileName()
    {
        QFETCH(bool, stored);
        Profile profile = storedProfile();
        // With an empty name, the text typed below is the whole name, wherever the cursor stands
        // in the field.
        profile.name.clear();
        // A stored profile is given as draft and as original; a new one starts from the defaults
        // and has no original. Both kinds of window must put the focus in the same place.
        OpenEditor open(*m_model, stored ? profile : Profile(), stored ? std::optional(profile) : std::nullopt);
        // Qt reports a focus widget only for the active window, so asking earlier could give null.
        QVERIFY(QTest::qWaitForWindowActive(open.editor));
        QCOMPARE(QApplication::focusWidget(), open.field("editorName"));
        // What the user types first is the profile's name.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed first"));
        QCOMPARE(open.session().draft().name, QStringLiteral("Typed first"));
    }

    // LOCAL stands for the test's local folder and is replaced before use. The last row shows that
    // a folder which does not exist is still passed on as typed and not replaced by the home
    // folder.
    void theFolderChooserStartsAtTheLocalFolderOrHome_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("start"); // empty: the home folder
        QTest::newRow("empty field") << QString() << QString();
        QTest::newRow("an existing folder") << "LOCAL" << "LOCAL";
        QTest::newRow("a folder not yet made") << "/nonexistent/new site" << "/nonexistent/new site";
    }

    void theFolderChooserStartsAtTheLocalFolderOrHome()
    {
        QFETCH(QString, typed);
        QFETCH(QString, start);
        typed.replace(QStringLiteral("LOCAL"), localFolder());
        start.replace(QStringLiteral("LOCAL"), localFolder());
        // Not where the program happened to start.
        QVERIFY(QDir::homePath() != QDir::currentPath());
        OpenEditor open(*m_model, Profile(), std::nullopt);
        QStringList asked;
        // Takes the place of the system's folder dialog, which a test could not operate. It notes
        // the folder it was asked to start from and returns nothing, which means that the user
        // cancelled.
        open.editor->setFolderChooser([&](QWidget *, const QString &from) -> std::optional<QString> {
            asked.append(from);
            return std::nullopt;
        });
        QTest::keyClicks(open.field("editorLocalFolder"), typed);
        open.click("editorChooseFolder");
        // Comparing the whole list also shows that one click asks exactly once.
        QCOMPARE(asked, QStringList{start.isEmpty() ? QDir::homePath() : start});
        // A cancelled choice leaves the typed path in the field.
        QCOMPARE(open.field("editorLocalFolder")->text(), typed);
    }

    void theEditorsFixedCaptions_data()
    {
        // What: "label" (the label naming the widget), "prompt" (its
        // placeholder), "text" (its own text), "items" (a menu's entries,
        // joined by "|"), "shown" (a label of the window reads exactly so).
        QTest::addColumn<QString>("what");
        // Left empty where the caption belongs to the window or to a label that is found by its
        // text alone.
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("caption");
        QTest::newRow("window title") << "window" << "" << "New sync profile";
        QTest::newRow("title") << "text" << "editorTitle" << "New sync profile";
        QTest::newRow("subtitle") << "shown" << "" << "Connect a local folder to your web server.";
        QTest::newRow("section Connection") << "shown" << "" << "Connection";
        QTest::newRow("section Folders") << "shown" << "" << "Folders";
        QTest::newRow("section Sync contents") << "shown" << "" << "Sync contents";
        QTest::newRow("section When saved") << "shown" << "" << "When saved";
        QTest::newRow("excluded group") << "text" << "editorAdvanced" << "Excluded files and folders";
        QTest::newRow("label name") << "label" << "editorName" << "Profile name";
        QTest::newRow("label server") << "label" << "editorHost" << "Server";
        QTest::newRow("label protocol") << "label" << "editorProtocol" << "Protocol";
        QTest::newRow("label port") << "label" << "editorPort" << "Port";
        QTest::newRow("label username") << "label" << "editorUsername" << "Username";
        QTest::newRow("label password") << "label" << "editorPassword" << "Password";
        QTest::newRow("label remote folder") << "label" << "editorRemoteFolder" << "Remote folder";
        QTest::newRow("label local folder") << "label" << "editorLocalFolder" << "Local folder";
        QTest::newRow("prompt name") << "prompt" << "editorName" << "My website";
        QTest::newRow("prompt server") << "prompt" << "editorHost" << "ftp.example.com";
        // An empty caption is a check of its own: the port, username and password fields must show
        // no placeholder.
        QTest::newRow("prompt port") << "prompt" << "editorPort" << "";
        QTest::newRow("prompt username") << "prompt" << "editorUsername" << "";
        QTest::newRow("prompt password") << "prompt" << "editorPassword" << "";
        QTest::newRow("prompt remote folder") << "prompt" << "editorRemoteFolder" << "/public_html";
        QTest::newRow("prompt local folder") << "prompt" << "editorLocalFolder" << "Choose a folder…";
        // The order matters as well as the words, since the other tests choose a protocol by its
        // index: 0 for FTPS, 1 for FTP and 2 for implicit TLS.
        QTest::newRow("protocols") << "items" << "editorProtocol" << "FTPS (TLS)|FTP|FTPS (implicit TLS)";
        QTest::newRow("choose folder") << "text" << "editorChooseFolder" << "Choose…";
        QTest::newRow("folders note")
            << "shown" << "" << "Paths beginning with / start at the FTP root. Other paths start in the login folder.";
        QTest::newRow("edit sync contents") << "text" << "editorEditSyncContents" << "Edit sync contents…";
        QTest::newRow("sync contents note")
            << "shown" << ""
            << "This list controls uploads, downloads and server checks. Adding items resynchronises them on save. "
               "Removing items keeps both copies and stops syncing them. Select none to pause the profile.";
        QTest::newRow("start switch") << "text" << "editorStartOnSave" << "Start watching this folder";
        QTest::newRow("download switch") << "text" << "editorDownloadFirst"
                                         << "Download server files to the local folder first";
        // The download parts can be checked while their switch is off, because the lookup finds
        // hidden widgets too.
        QTest::newRow("choose download") << "text" << "editorChooseDownload" << "Choose files and folders…";
        QTest::newRow("download note")
            << "text" << "editorDownloadNote"
            << "Downloads selected items that are missing locally or newer on the server. Older local versions are "
               "backed up before replacement. Watching starts afterwards for your selected sync contents.";
        QTest::newRow("watch note") << "text" << "editorWatchNote"
                                    << "New and changed local files upload after watching starts.";
        QTest::newRow("exclusions note")
            << "shown" << ""
            << "One name or wildcard per line. Applies to uploads and initial downloads. Symbolic links are always "
               "skipped.";
        QTest::newRow("test") << "text" << "editorTest" << "Test connection";
        QTest::newRow("cancel") << "text" << "editorCancel" << "Cancel";
    }

    void theEditorsFixedCaptions()
    {
        QFETCH(QString, what);
        QFETCH(QString, widget);
        QFETCH(QString, caption);
        OpenEditor open(*m_model, Profile(), std::nullopt);
        // Rows without a widget name leave this null; the "window" and "shown" branches they take
        // do not use it.
        QWidget *target = widget.isEmpty() ? nullptr : open.find<QWidget>(widget.toLatin1().constData());
        const QList<QLabel *> labels = open.editor->findChildren<QLabel *>();
        if (what == QLatin1String("window")) {
            QCOMPARE(open.editor->windowTitle(), caption);
        } else if (what == QLatin1String("shown")) {
            QVERIFY2(std::any_of(labels.begin(), labels.end(), [&](QLabel *label) { return label->text() == caption; }),
                     qPrintable(caption));
        } else if (what == QLatin1String("label")) {
            // The label is found through its buddy, the field it is tied to, and not by its text.
            // So a label with the right words next to the wrong field fails here.
            const auto label = std::find_if(labels.begin(), labels.end(),
                                            [&](QLabel *candidate) { return candidate->buddy() == target; });
            QVERIFY(label != labels.end());
            QCOMPARE((*label)->text(), caption);
            // Screen readers announce the accessible name, which must say the same as the visible
            // label.
            QCOMPARE(target->accessibleName(), caption);
        } else if (what == QLatin1String("prompt")) {
            QCOMPARE(qobject_cast<QLineEdit *>(target)->placeholderText(), caption);
        } else if (what == QLatin1String("items")) {
            auto *menu = qobject_cast<QComboBox *>(target);
            QStringList items;
            for (int i = 0; i < menu->count(); ++i)
                items.append(menu->itemText(i));
            QCOMPARE(items.join(QLatin1Char('|')), caption);
        } else if (auto *label = qobject_cast<QLabel *>(target)) {
            QCOMPARE(label->text(), caption);
        } else {
            // What is left are the buttons and switches, which share QAbstractButton as their base
            // class, so one cast serves both.
            QCOMPARE(qobject_cast<QAbstractButton *>(target)->text(), caption);
        }
    }

    void choosingFTPReplacesATypedPortAndShowsTheOrangeCaption()
    {
        OpenEditor open(*m_model, Profile(), std::nullopt);
        QLineEdit *port = open.field("editorPort");
        port->selectAll();
        QTest::keyClicks(port, QStringLiteral("2121"));
        QCOMPARE(open.session().draft().port, 2121);
        // From index 0 the menu passes FTP on its way, so the port goes from the typed 2121 to 21
        // and then to 990.
        open.chooseProtocol(2);
        QCOMPARE(open.session().draft().port, 990);
        // Going back gives 21, the default of FTP, and not the 2121 typed earlier: a port replaced
        // by a protocol change is not remembered.
        open.chooseProtocol(1);
        QCOMPARE(open.session().draft().transport, TransferProtocol::ftp);
        QCOMPARE(port->text(), QStringLiteral("21"));
        QCOMPARE(open.find<QLabel>("editorTransportCaption")->text(),
                 QStringLiteral("FTP sends your password and files without encryption."));
        QCOMPARE(open.find<kit::SymbolView>("editorTransportIcon")->symbol(), QStringLiteral("lock.open"));
        QCOMPARE(open.find<QLabel>("editorTransportCaption")->palette().color(QPalette::WindowText),
                 kit::colors::orange);
    }

    void badInputShowsItsMessageAndChangesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        // The three rows with an empty host share one message: testing, saving and editing the
        // sync contents all validate the draft before they do anything else.
        QTest::newRow("empty host, test") << "editorHost" << "" << validationMessage << "editorTest";
        QTest::newRow("empty host, save") << "editorHost" << "" << validationMessage << "editorSave";
        QTest::newRow("empty host, sync contents") << "editorHost" << "" << validationMessage
                                                   << "editorEditSyncContents";
        QTest::newRow("port 0") << "editorPort" << "0" << hostMessage << "editorSave";
        // One above the highest possible port, 65535. The field takes the five digits, so the
        // limit has to be enforced by validation; port 0 above covers the lower end.
        QTest::newRow("port 65536") << "editorPort" << "65536" << hostMessage << "editorTest";
        // Letters are refused as typed: the field stays empty.
        QTest::newRow("port of letters") << "editorPort" << "abc" << hostMessage << "editorSave";
        QTest::newRow("host with a port") << "editorHost" << "127.0.0.1:21" << hostMessage << "editorSave";
        // Refused because it does not start at the root. The next row has an absolute path that
        // does not exist, and both get the same message.
        QTest::newRow("relative local folder") << "editorLocalFolder" << "relative/folder"
                                               << QStringLiteral("Choose an existing local folder.") << "editorSave";
        QTest::newRow("missing local folder") << "editorLocalFolder" << "/nonexistent/folder"
                                              << QStringLiteral("Choose an existing local folder.") << "editorTest";
    }

    void badInputShowsItsMessageAndChangesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, button);
        // Complete apart from the one field that the row spoils, so the message can only come from
        // that field.
        OpenEditor open(*m_model, fixtureProfile(QStringLiteral("/site"), localFolder()), std::nullopt);
        QLineEdit *edit = open.field(field.toLatin1().constData());
        edit->selectAll();
        // Empties the field before typing. In the rows with an empty text this is the whole
        // change, as keyClicks() then sends nothing.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        open.click(button.toLatin1().constData());
        // Read directly after the click: bad input is refused on the spot, before any connection
        // is started.
        QCOMPARE(open.status(), message);
        QCOMPARE(open.statusSymbol(), QStringLiteral("exclamationmark.circle.fill"));
        QVERIFY(!open.testOK());
        QCOMPARE(open.phase(), Phase::idle);
        QVERIFY(!open.editor->picker());
        QVERIFY(open.editor->isVisible());
        QVERIFY(m_model->profiles().isEmpty());
    }

    // A profile that owes a download but has no selection cannot be saved, yet testing it and
    // opening either picker must still work, since the pickers are the way to supply what is
    // missing.
    void anOwedDownloadWithoutSelectionPassesTestAndPickers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Test connection") << "editorTest";
        QTest::newRow("Edit sync contents") << "editorEditSyncContents";
        QTest::newRow("Choose files and folders") << "editorChooseDownload";
    }

    void anOwedDownloadWithoutSelectionPassesTestAndPickers()
    {
        QFETCH(QString, button);
        Profile stored = storedProfile();
        // The stored port 2121 would not do here, because the test row needs a connection that
        // succeeds.
        stored.port = environment("FTP_FIXTURE_PORT").toLongLong();
        stored.needsDownload = true;
        stored.initialDownloadSelection.reset();
        stored.syncSelection.reset();
        // The model saves no such profile; an older saved state may hold one.
        StateStore(storeFolder()).save(SavedState{{stored}, {}, std::nullopt});
        m_model->shutdown();
        // Hands the password to the model along with the state, so the editor has it without a
        // read from the keyring.
        m_model = std::make_unique<AppModel>(false, StateStore(storeFolder()),
                                             QMap<QUuid, QString>{{stored.id, fixturePassword()}});
        QCOMPARE(m_model->profiles().size(), 1);
        stored = *m_model->profile(stored.id);
        // Makes sure that the loaded profile is still in the state under test and was not repaired
        // on loading.
        QVERIFY(stored.requiresDownloadSelection());
        OpenEditor open(*m_model, stored, stored);
        QVERIFY(open.checked("editorDownloadFirst"));
        QSignalSpy tested(open.editor.data(), &ProfileEditor::testFinished);
        open.click(button.toLatin1().constData());
        if (button == QStringLiteral("editorTest")) {
            // The test has started but cannot have finished yet, because its result arrives
            // through the event loop, which runs in the wait below.
            QCOMPARE(open.phase(), Phase::testing);
            QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 1, serverTimeout);
            QVERIFY(open.testOK());
            QVERIFY(open.status().startsWith(QStringLiteral("Connected.")));
        } else {
            QVERIFY(open.editor->picker());
            // Both buttons open the same kind of picker; this flag is what tells the choice of
            // sync contents from the choice of a download.
            QCOMPARE(open.editor->picker()->syncMode(), button == QStringLiteral("editorEditSyncContents"));
            QCOMPARE(open.status(), QString());
            open.editor->picker()->reject();
        }
        QVERIFY(!open.status().contains(QStringLiteral("initial download")));
        // Neither a connection test nor a dismissed picker may write anything into the draft.
        QCOMPARE(open.session().draft(), stored);
    }

    void theConnectionTestAgainstTheFixture()
    {
        Profile draft = fixtureProfile(QStringLiteral("/site/three"), localFolder());
        OpenEditor open(*m_model, draft, std::nullopt);
        QTest::keyClicks(open.field("editorPassword"), fixturePassword());
        // Counts the tests of this whole function and is not reset between them, so the expected
        // sizes go from 1 up to 4.
        QSignalSpy finished(open.editor.data(), &ProfileEditor::testFinished);
        open.click("editorTest");
        QCOMPARE(open.phase(), Phase::testing);
        QCOMPARE(open.button("editorTest")->text(), QStringLiteral("Testing…"));
        // While a test runs, it can be neither repeated nor overtaken by a save, but it can be
        // cancelled.
        QVERIFY(!open.button("editorTest")->isEnabled());
        QVERIFY(!open.button("editorSave")->isEnabled());
        QVERIFY(open.button("editorCancel")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, serverTimeout);
        // The count comes from the three files that initTestCase() put into this folder.
        QCOMPARE(open.status(), QStringLiteral("Connected. The remote folder is readable (3 items). Upload permission "
                                               "is checked when a file uploads."));
        QCOMPARE(open.statusSymbol(), QStringLiteral("checkmark.circle.fill"));
        QVERIFY(open.testOK());
        QCOMPARE(open.button("editorTest")->text(), QStringLiteral("Test connection"));
        QVERIFY(m_model->profiles().isEmpty());

        // A wrong password and a remote folder that does not exist fail with
        // the server's word, in orange.
        for (const auto &[password, folder] : {std::pair{QStringLiteral("wrong"), QStringLiteral("/site/three")},
                                               std::pair{fixturePassword(), QStringLiteral("/site/none")}}) {
            open.field("editorPassword")->setText(password);
            open.field("editorRemoteFolder")->setText(folder);
            open.click("editorTest");
            // The good test made the first signal. The wrong password is expected as the second (1
            // + 1) and the missing folder as the third (1 + 2).
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1 + (folder.endsWith(QStringLiteral("none")) ? 2 : 1),
                                      serverTimeout);
            QVERIFY(!open.testOK());
            QVERIFY(!open.status().isEmpty());
            QVERIFY(!open.status().startsWith(QStringLiteral("Connected.")));
            // In both rounds the text looked for is the password just used, which must not show up
            // in the error message.
            QVERIFY(!open.status().contains(password == QStringLiteral("wrong") ? QStringLiteral("wrong")
                                                                                 : fixturePassword()));
            QCOMPARE(open.statusSymbol(), QStringLiteral("exclamationmark.circle.fill"));
        }

        // A server that does not answer at all.
        open.field("editorRemoteFolder")->setText(QStringLiteral("/site/three"));
        QLineEdit *port = open.field("editorPort");
        port->selectAll();
        QTest::keyClicks(port, QStringLiteral("1"));
        open.click("editorTest");
        // Three tests went before, so the refused connection is the fourth.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 4, serverTimeout);
        QVERIFY(!open.testOK());
        QVERIFY(!open.status().isEmpty());
        QVERIFY(!open.status().startsWith(QStringLiteral("Connected.")));
    }

    // Name, folder and server replies are foreign text. A QLabel left to guess the format would
    // render tags in them, so they have to be shown as plain text.
    void markupInProfileAndServerTextsShowsLiterally()
    {
        Profile stored = storedProfile();
        stored.port = environment("FTP_FIXTURE_PORT").toLongLong();
        stored.name = QStringLiteral("<h1>Big<b>bold");
        // A folder that does not exist, so the test fails and the message comes from the error
        // path, where foreign text may appear.
        stored.remoteFolder = QStringLiteral("/site/<b>none<i>");
        m_model->save(stored, fixturePassword(), Baseline{});
        stored = *m_model->profile(stored.id);
        OpenEditor open(*m_model, stored, stored);
        QSignalSpy finished(open.editor.data(), &ProfileEditor::testFinished);
        open.click("editorTest");
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, serverTimeout);
        const QString message = open.status();
        QVERIFY(!message.isEmpty());
        // The format is set explicitly. Qt's automatic choice would depend on what the message
        // happens to contain.
        QCOMPARE(open.find<QLabel>("editorStatusText")->textFormat(), Qt::PlainText);
        // An empty list is expected for all three texts, meaning that no place in the window would
        // show them as rich text.
        for (const QString &text : {stored.name, stored.remoteFolder, message})
            QCOMPARE(richTextPlaces(open.editor, text), QStringList());
    }

    void closingDuringASlowTestEndsCurl_data()
    {
        QTest::addColumn<bool>("byCancel");
        QTest::newRow("Cancel") << true;
        QTest::newRow("window deleted") << false;
    }

    void closingDuringASlowTestEndsCurl()
    {
        QFETCH(bool, byCancel);
        OpenEditor open(*m_model, fixtureProfile(QStringLiteral("/site/slow"), localFolder()), std::nullopt);
        open.field("editorPassword")->setText(fixturePassword());
        open.click("editorTest");
        // Waits until curl is really running. Closing earlier would prove nothing, since there
        // would be no process to end.
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() > 0, serverTimeout);
        if (byCancel) {
            open.click("editorCancel");
            QVERIFY(!open.editor->isVisible());
            QCOMPARE(open.editor->result(), int(QDialog::Rejected));
        } else {
            // Deletes the editor without closing it first, so the cleanup cannot depend on the
            // Cancel path. The QPointer turns null, and the window drops its child, so nothing is
            // deleted twice.
            delete open.editor;
        }
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() == 0, 5000);
        // Gives a late result the time to arrive after the editor is closed or gone; a callback
        // into a deleted window would show itself here.
        QTest::qWait(200);
        QVERIFY(m_model->profiles().isEmpty());
    }

    void minimisingDuringASlowTestLetsItRun()
    {
        OpenEditor open(*m_model, fixtureProfile(QStringLiteral("/site/slow"), localFolder()), std::nullopt);
        open.field("editorPassword")->setText(fixturePassword());
        QSignalSpy finished(open.editor.data(), &ProfileEditor::testFinished);
        open.click("editorTest");
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() > 0, serverTimeout);

        // Minimising hides the window from view but does not close it. An editor that took each
        // hiding for closing would cancel its test here.
        open.editor->setWindowState(Qt::WindowMinimized);
        QTest::qWait(100);
        open.editor->setWindowState(Qt::WindowNoState);
        QVERIFY(open.editor->isVisible());
        // A cancelled curl would end and report within this wait.
        QTest::qWait(500);
        // No result yet and a process still running: together they show that the test was neither
        // cancelled nor finished in the meantime.
        QCOMPARE(finished.size(), 0);
        QCOMPARE(open.phase(), Phase::testing);
        QVERIFY(runningCurls() > 0);
        QCOMPARE(open.status(), QString());
        QCOMPARE(open.button("editorTest")->text(), QStringLiteral("Testing…"));

        // Ends the slow process before the test returns, so that other tests counting curl
        // processes do not find this one.
        open.click("editorCancel");
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() == 0, 5000);
    }

    void aFullSaveThroughTheModel()
    {
        // The chooser hands back a path through a symbolic link; the editor
        // stores the folder it leads to.
        const QString link = m_root + QStringLiteral("/link-to-local");
        // QFile::link() does not replace an existing file. Removing a link leaves the folder it
        // points to untouched.
        QFile::remove(link);
        QVERIFY(QFile::link(localFolder(), link));

        OpenEditor open(*m_model, Profile(), std::nullopt);
        QString askedFrom = QStringLiteral("unset");
        // Captured by reference, so one chooser plays both parts: it cancels on the first click
        // and returns the link once this is set to false.
        bool cancels = true;
        open.editor->setFolderChooser([&](QWidget *, const QString &start) -> std::optional<QString> {
            askedFrom = start;
            return cancels ? std::nullopt : std::optional(link);
        });
        QTest::keyClicks(open.field("editorLocalFolder"), QStringLiteral("/typed"));
        open.click("editorChooseFolder");
        QCOMPARE(askedFrom, QStringLiteral("/typed"));
        QCOMPARE(open.field("editorLocalFolder")->text(), QStringLiteral("/typed"));
        // Empties the field so that the second request starts at the home folder and not at the
        // typed path.
        open.field("editorLocalFolder")->clear();
        cancels = false;
        QTest::keyClicks(open.field("editorName"), QStringLiteral("My site"));
        QTest::keyClicks(open.field("editorHost"), QStringLiteral("127.0.0.1"));
        // Must come before the port is typed, because choosing a protocol replaces the port.
        open.chooseProtocol(1);
        QLineEdit *port = open.field("editorPort");
        port->selectAll();
        QTest::keyClicks(port, environment("FTP_FIXTURE_PORT"));
        QTest::keyClicks(open.field("editorUsername"), environment("FTP_FIXTURE_USER"));
        QTest::keyClicks(open.field("editorPassword"), fixturePassword());
        QLineEdit *remote = open.field("editorRemoteFolder");
        remote->selectAll();
        QTest::keyClicks(remote, QStringLiteral("/site"));
        open.click("editorChooseFolder");
        QCOMPARE(askedFrom, QDir::homePath());
        // The chooser returned the link, but the field already shows the real folder, before
        // anything is saved.
        QCOMPARE(open.field("editorLocalFolder")->text(), localFolder());
        // With the switch off the profile is saved disabled, which is checked on the saved profile
        // below.
        open.toggle("editorStartOnSave");
        QVERIFY(!open.checked("editorStartOnSave"));
        QCOMPARE(open.button("editorSave")->text(), QStringLiteral("Create profile"));

        QSignalSpy finished(open.editor.data(), &ProfileEditor::saveFinished);
        open.click("editorSave");
        // Looked at right after the click, before the event loop has run, so the save cannot have
        // reported back yet.
        QCOMPARE(open.button("editorSave")->text(), QStringLiteral("Saving…"));
        QVERIFY(!open.button("editorCancel")->isEnabled());
        QVERIFY(!open.button("editorTest")->isEnabled());
        QVERIFY(!open.button("editorEditSyncContents")->isEnabled());
        // Escape normally rejects a QDialog. During a save it must do nothing, in line with the
        // disabled Cancel button.
        QTest::keyClick(open.editor, Qt::Key_Escape);
        QVERIFY(open.editor->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, serverTimeout);
        QVERIFY(finished.at(0).at(0).toBool());
        QVERIFY(!open.editor->isVisible());

        QCOMPARE(m_model->profiles().size(), 1);
        const Profile saved = m_model->profiles().at(0);
        QCOMPARE(saved.name, QStringLiteral("My site"));
        QCOMPARE(saved.port, environment("FTP_FIXTURE_PORT").toLongLong());
        QCOMPARE(saved.transport, TransferProtocol::ftp);
        QCOMPARE(saved.localFolder, localFolder());
        QVERIFY(!saved.enabled);
        // The model selects the profile it has just added.
        QCOMPARE(m_model->selection(), std::optional<QUuid>(saved.id));

        // The profile stands in the saved state; its password in the keyring.
        AppModel reloaded(false, StateStore(storeFolder()));
        QCOMPARE(reloaded.profiles().size(), 1);
        QCOMPARE(reloaded.profiles().at(0), saved);
        // The second model was not given the password, so it cannot have it from the first model's
        // session.
        QCOMPARE(reloaded.password(saved.id), fixturePassword());
        reloaded.shutdown();
    }

    void aSaveUnderWayFinishesAfterTheWindowCloses()
    {
        OpenEditor open(*m_model, fixtureProfile(QStringLiteral("/site"), localFolder()), std::nullopt);
        open.toggle("editorStartOnSave");
        // Watches the dialog's own finished signal, not saveFinished: the question here is how
        // often the window reports that it closed.
        QSignalSpy finished(open.editor.data(), &QDialog::finished);
        open.click("editorSave");
        QCOMPARE(open.phase(), Phase::saving);
        // Unlike Escape and Cancel, closing the window works during a save. It takes away the
        // window but not the save, which goes on in the model.
        open.editor->close();
        QVERIFY(!open.editor->isVisible());
        QCOMPARE(finished.size(), 1);
        // The model's save still happens, and the window says it closed once.
        QTRY_COMPARE_WITH_TIMEOUT(m_model->profiles().size(), 1, serverTimeout);
        // Waits until the editor has dealt with the end of the save, as that is the moment when it
        // could close a second time.
        QTRY_VERIFY(open.phase() != Phase::saving);
        QCOMPARE(finished.size(), 1);
    }

    void aFailedModelSaveKeepsTheEditorOpen()
    {
        // Another profile already uses the local folder.
        Profile first = fixtureProfile(QStringLiteral("/site"), localFolder());
        first.enabled = true;
        m_model->save(first, fixturePassword(), Baseline{});
        // Another remote folder but the same local one, so the shared local folder is what the
        // model refuses. The draft itself is valid and passes the editor's own checks.
        Profile second = fixtureProfile(QStringLiteral("/site/three"), localFolder());
        OpenEditor open(*m_model, second, std::nullopt);
        QSignalSpy finished(open.editor.data(), &ProfileEditor::saveFinished);
        open.click("editorSave");
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, serverTimeout);
        QVERIFY(!finished.at(0).at(0).toBool());
        QVERIFY(open.editor->isVisible());
        QVERIFY(!open.status().isEmpty());
        QCOMPARE(open.statusSymbol(), QStringLiteral("exclamationmark.circle.fill"));
        // After a failure the controls have to come back, or the user could neither correct the
        // draft nor leave the window.
        QVERIFY(open.button("editorCancel")->isEnabled());
        QCOMPARE(open.button("editorSave")->text(), QStringLiteral("Create profile"));
        QCOMPARE(m_model->profiles().size(), 1);
    }

    void downloadFirstAsksForItsContents()
    {
        OpenEditor open(*m_model, fixtureProfile(QStringLiteral("/site"), localFolder()), std::nullopt);
        open.field("editorPassword")->setText(fixturePassword());
        // Turning the switch on without a selection opens the picker directly, with no further
        // click.
        open.toggle("editorDownloadFirst");
        QVERIFY(open.find<QWidget>("editorDownloadNote")->isVisibleTo(open.editor));
        QCOMPARE(open.find<QLabel>("editorDownloadSummary")->text(), QStringLiteral("No download contents chosen yet"));
        QCOMPARE(open.button("editorSave")->text(), QStringLiteral("Choose download contents…"));
        // Held as a QPointer because the picker is deleted after it closes, and the waits below
        // recognise that by the pointer turning null.
        QPointer<RemoteDownloadPicker> picker = open.editor->picker();
        QVERIFY(picker);
        QVERIFY(!picker->syncMode());
        QVERIFY(picker->isModal());
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("pickerCancel")), Qt::LeftButton);
        // The deletion comes a moment after the click, through the event loop, so it has to be
        // waited for.
        QTRY_VERIFY(!picker);
        // Cancelling leaves the download without contents, so the default button goes on asking
        // for them.
        QVERIFY(!open.session().draft().initialDownloadSelection);

        // The default button opens the picker instead of saving.
        open.click("editorSave");
        picker = open.editor->picker();
        QVERIFY(picker);
        QVERIFY(m_model->profiles().isEmpty());
        // The empty path stands for the root. Its listing has to be there before the selection can
        // be made and confirmed.
        QTRY_VERIFY_WITH_TIMEOUT(picker->browser()->children().contains(QString()), serverTimeout);
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("pickerSelectAll")), Qt::LeftButton);
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("pickerConfirm")), Qt::LeftButton);
        QTRY_VERIFY(!picker);
        QCOMPARE(open.session().draft().initialDownloadSelection, std::optional(DownloadSelection::everything()));
        // The sync contents were not chosen separately, and confirming the download contents set
        // them to the same selection.
        QCOMPARE(open.session().draft().syncSelection, std::optional(DownloadSelection::everything()));
        // A single ampersand in a button's text marks a shortcut letter, so the caption is
        // compared in its escaped form.
        QCOMPARE(open.button("editorSave")->text(), kit::mnemonicEscaped(QStringLiteral("Create profile & download")));
        // Without watching, the caption no longer promises a download, even though the download
        // switch is still on.
        open.toggle("editorStartOnSave");
        QCOMPARE(open.button("editorSave")->text(), QStringLiteral("Create profile"));
    }

    void syncContentsOnAppearStartFromEverythingForAStoredProfile()
    {
        Profile stored = storedProfile();
        // With both selections gone, there is nothing for the picker to start from, and it falls
        // back to everything.
        stored.initialDownloadSelection.reset();
        stored.syncSelection.reset();
        m_model->save(stored, fixturePassword(), Baseline{});
        stored = *m_model->profile(stored.id);
        OpenEditor open(*m_model, stored, stored, editor::EditorOpening::syncContentsPicker);
        // Waited for, because the editor opens this picker on its own while it appears, not in
        // answer to a click.
        QTRY_VERIFY(open.editor->picker());
        RemoteDownloadPicker *picker = open.editor->picker();
        QVERIFY(picker->syncMode());
        QCOMPARE(picker->selection(), DownloadSelection::everything());
        QCOMPARE(picker->findChild<QLabel *>(QStringLiteral("pickerSubtitle"))->text(),
                 QStringLiteral("127.0.0.1 · /site"));
        // The port 2121 of the stored profile cannot be listed: the root's
        // error line stands, and nothing can be confirmed.
        QTRY_VERIFY_WITH_TIMEOUT(picker->browser()->errors().contains(QString()), serverTimeout);
        QVERIFY(!picker->findChild<QPushButton *>(QStringLiteral("pickerConfirm"))->isEnabled());
        // Closing the editor must take the open picker with it and leave the stored profile as it
        // was.
        open.click("editorCancel");
        QVERIFY(!open.editor->isVisible());
        QTRY_VERIFY(!open.editor->picker());
        QCOMPARE(*m_model->profile(stored.id), stored);
    }

    void syncContentsOnAppearForADraftThatFailsShowTheMessage()
    {
        OpenEditor open(*m_model, Profile(), std::nullopt, editor::EditorOpening::syncContentsPicker);
        // A blank draft fails the same validation as a click on the button would, so the message
        // takes the place of the picker.
        QTRY_COMPARE(open.status(), validationMessage);
        QVERIFY(!open.editor->picker());
    }

    void confirmedSyncContentsTurnTheDownloadSwitch()
    {
        Profile stored = storedProfile();
        stored.port = environment("FTP_FIXTURE_PORT").toLongLong();
        // Only the sync selection is removed. The download selection stays, and the picker is
        // expected to start from it.
        stored.syncSelection.reset();
        m_model->save(stored, fixturePassword(), Baseline{});
        stored = *m_model->profile(stored.id);
        OpenEditor open(*m_model, stored, stored);
        QVERIFY(!open.checked("editorDownloadFirst"));
        // The order matters: the unchanged selection has to be confirmed while the switch is still
        // off, because the second round turns it on.
        for (const bool sameAsStored : {true, false}) {
            open.click("editorEditSyncContents");
            QPointer<RemoteDownloadPicker> picker = open.editor->picker();
            QVERIFY(picker);
            QCOMPARE(picker->selection(), someSelection());
            QTRY_VERIFY_WITH_TIMEOUT(picker->browser()->children().contains(QString()), serverTimeout);
            if (!sameAsStored)
                QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("pickerSelectAll")), Qt::LeftButton);
            QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("pickerConfirm")), Qt::LeftButton);
            QTRY_VERIFY(!picker);
            // The stored selection again leaves the switch; another turns it on.
            QCOMPARE(open.checked("editorDownloadFirst"), !sameAsStored);
            // The editor turned the switch on itself, with a selection at hand, so it must not
            // open the download picker as it does when the user turns it on without one.
            QVERIFY(!open.editor->picker());
        }
        // The stored profile is disabled, so the start switch is off and the caption does not
        // mention a download although one is now due.
        QCOMPARE(open.button("editorSave")->text(), QStringLiteral("Save changes"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in a source file and not in a header, so the generated moc code has to be included at its end.
QTEST_MAIN(ProfileEditorTest)
#include "profile_editor_test.moc"
