// The main window hidden (to the tray) while its editor sheet is at work:
// a save that ends meanwhile, a picker listing the server and a connection
// test. When the window comes back, what it shows must be sound: no editor
// after a good save, no stray picker, no message for a test the hide cut off.

#include "EditorTestSupport.h"
#include "SheetWidgets.h"
#include "SheetsTesting.h"

#include "editor/EditorSession.h"
#include "editor/RemoteBrowserModel.h"
#include "editor/widgets/ProfileEditor.h"
#include "editor/widgets/RemoteDownloadPicker.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr int serverTimeout = 15000;

// The scene's editor while it is on screen, or null.
ProfileEditor *shownEditor(AppScene &scene)
{
    auto *editor = qobject_cast<ProfileEditor *>(scene.presenter().editor());
    return editor && editor->isVisible() ? editor : nullptr;
}

// The pickers of the scene that are on screen.
int shownPickers(AppScene &scene)
{
    int shown = 0;
    for (const RemoteDownloadPicker *picker : scene.window().findChildren<RemoteDownloadPicker *>())
        shown += picker->isVisible() ? 1 : 0;
    return shown;
}

// The window back from the tray; the presenter brings its sheets back once
// the window is on screen.
void showAgain(AppScene &scene)
{
    scene.show();
    QTest::qWait(100);
}

// The state the editor is bound to.
const editor::EditorSession &sessionOf(const ProfileEditor *editor)
{
    return *child<editor::EditorSession>(editor, "editorSession");
}

// The editor is back as the user left it: nothing running, no message, the
// buttons usable.
void verifySound(ProfileEditor *editor)
{
    QVERIFY(editor);
    QCOMPARE(sessionOf(editor).phase(), editor::EditorSession::Phase::idle);
    QCOMPARE(sessionOf(editor).message(), std::optional<editor::EditorSession::Message>());
    QVERIFY(!child(editor, "editorStatus")->isVisibleTo(editor));
    QCOMPARE(buttonText(editor, "editorTest"), QStringLiteral("Test connection"));
    QVERIFY(child(editor, "editorTest")->isEnabled());
    QVERIFY(child(editor, "editorSave")->isEnabled());
    QVERIFY(!editor->picker());
}

} // namespace

class HiddenWindowTest : public QObject {
    Q_OBJECT

    // A stored profile on the fixture whose remote folder takes 20 seconds
    // to list.
    Profile slowProfile(AppScene &scene)
    {
        Profile profile = fixtureProfile(QStringLiteral("/site/slow"), scene.folder().localFolder(QStringLiteral("slow")));
        profile.name = QStringLiteral("Slow site");
        scene.model().save(profile, testing::fixturePassword(), Baseline{});
        return *scene.model().profile(profile.id);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        testing::writeFile(testing::serverSite() + QStringLiteral("/slow/inside.txt"), "slow");
    }

    void aSaveThatEndsWhileTheWindowIsHiddenClosesTheEditor()
    {
        AppScene scene;
        scene.show();
        scene.presenter().openEditor(std::nullopt, editor::EditorOpening::form);
        QPointer<ProfileEditor> editor = shownEditor(scene);
        QVERIFY(editor);
        const QString local = scene.folder().localFolder(QStringLiteral("site"));
        writeFile(local + QStringLiteral("/index.html"), "local");
        QTest::keyClicks(child<QLineEdit>(editor, "editorName"), QStringLiteral("Website"));
        QTest::keyClicks(child<QLineEdit>(editor, "editorHost"), QStringLiteral("127.0.0.1"));
        QTest::keyClicks(child<QLineEdit>(editor, "editorUsername"), QStringLiteral("user"));
        QTest::keyClicks(child<QLineEdit>(editor, "editorLocalFolder"), local);
        QWidget *startOnSave = child(editor, "editorStartOnSave");
        QTest::mouseClick(startOnSave, Qt::LeftButton, {}, QPoint(8, startOnSave->height() / 2));
        QVERIFY(!child<QCheckBox>(editor, "editorStartOnSave")->isChecked());
        QSignalSpy saved(editor.data(), &ProfileEditor::saveFinished);

        // A new profile's save scans its folder first; the window goes to
        // the tray before the scan has ended.
        QTest::mouseClick(child(editor, "editorSave"), Qt::LeftButton);
        QCOMPARE(sessionOf(editor).phase(), editor::EditorSession::Phase::saving);
        scene.window().hide();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, serverTimeout);
        QVERIFY(saved.at(0).at(0).toBool());
        QTRY_VERIFY(!scene.presenter().editorShown());
        showAgain(scene);

        QCOMPARE(scene.model().profiles().size(), 1);
        QCOMPARE(scene.model().profiles().at(0).name, QStringLiteral("Website"));
        QVERIFY(!scene.presenter().editorShown());
        QVERIFY(!shownEditor(scene));
        QTRY_VERIFY(!editor);
    }

    void aPickerGoesAwayWithItsHiddenEditor()
    {
        AppScene scene;
        scene.show();
        const Profile stored = slowProfile(scene);
        // "Edit sync contents…": the editor opens with its picker, which
        // starts listing the remote folder.
        scene.presenter().openEditor(stored, editor::EditorOpening::syncContentsPicker);
        QPointer<ProfileEditor> editor = shownEditor(scene);
        QVERIFY(editor);
        QTRY_VERIFY(editor->picker() && editor->picker()->isVisible());
        QPointer<RemoteDownloadPicker> picker = editor->picker();
        QTRY_VERIFY_WITH_TIMEOUT(testing::runningCurls() > 0, serverTimeout);
        QVERIFY(picker->browser()->loading().contains(QString()));

        scene.window().hide();
        // Nothing of the editor stays on the screen, and the listing stops.
        QVERIFY(!editor->isVisible());
        QCOMPARE(shownPickers(scene), 0);
        QTRY_VERIFY_WITH_TIMEOUT(testing::runningCurls() == 0, 5000);
        showAgain(scene);

        QTRY_VERIFY(shownEditor(scene) == editor);
        QCOMPARE(shownPickers(scene), 0);
        QTRY_VERIFY(!picker);
        verifySound(editor);
        QCOMPARE(sessionOf(editor).draft(), stored);
        // The picker opens again on request, over the editor.
        QTest::mouseClick(child(editor, "editorEditSyncContents"), Qt::LeftButton);
        QVERIFY(editor->picker() && editor->picker()->isVisible());
        QCOMPARE(editor->picker()->selection(), DownloadSelection::everything());
        QTest::mouseClick(child(editor->picker(), "pickerCancel"), Qt::LeftButton);
    }

    void aConnectionTestCutOffByTheHideLeavesNoMessage()
    {
        AppScene scene;
        scene.show();
        const Profile stored = slowProfile(scene);
        scene.presenter().openEditor(stored, editor::EditorOpening::form);
        QPointer<ProfileEditor> editor = shownEditor(scene);
        QVERIFY(editor);
        QCOMPARE(child<QLineEdit>(editor, "editorPassword")->text(), testing::fixturePassword());
        QSignalSpy tested(editor.data(), &ProfileEditor::testFinished);
        QTest::mouseClick(child(editor, "editorTest"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(testing::runningCurls() > 0, serverTimeout);

        scene.window().hide();
        QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 1, 5000);
        QCOMPARE(testing::runningCurls(), 0);
        showAgain(scene);

        QTRY_VERIFY(shownEditor(scene) == editor);
        verifySound(editor);
    }
};

QTEST_MAIN(HiddenWindowTest)
#include "hidden_window_test.moc"
