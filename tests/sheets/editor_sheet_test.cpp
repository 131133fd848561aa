// The editor sheet from each of its openers in the real application: the
// File menu's "New Sync Profile…", the sidebar's "New profile", the
// toolbar's "Edit profile" and the detail pane's "Edit sync contents…";
// and the openers that must open nothing.

#include "SheetWidgets.h"
#include "SheetsTesting.h"

#include "app/process/Application.h"
#include "editor/EditorSession.h"
#include "editor/widgets/ProfileEditor.h"
#include "editor/widgets/RemoteDownloadPicker.h"
#include "model/StateStore.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

class EditorSheetTest : public QObject {
    Q_OBJECT

    // The application with one stored profile, its window shown.
    struct Running {
        ProfileFolder folder;
        Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")), QStringLiteral("Website"));
        AppScene scene{folder, {profile}};
        Application &app = scene.app();

        Running() { scene.show(); }

        // The editor on screen, or null.
        ProfileEditor *editor()
        {
            ProfileEditor *shown = app.window().findChild<ProfileEditor *>();
            return shown && shown->isVisible() ? shown : nullptr;
        }
        // The state the editor on screen is bound to.
        const editor::EditorSession &session() { return *child<editor::EditorSession>(editor(), "editorSession"); }
        bool closeEditor()
        {
            QPointer<ProfileEditor> shown = editor();
            if (!shown)
                return false;
            QTest::mouseClick(child<QAbstractButton>(shown, "editorCancel"), Qt::LeftButton);
            return QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }) && !app.sheets().editorShown();
        }
    };

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void eachOpenerOpensTheEditorOnItsProfile()
    {
        Running run;
        MainWindow &window = run.app.window();

        // "New Sync Profile…" from the File menu.
        QMenuBar *bar = window.menuBar();
        QMenu *file = child<QMenu>(&window, "fileMenu");
        QAction *newProfile = child<QAction>(&window, "newSyncProfileAction");
        QVERIFY(file && newProfile);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        QTRY_VERIFY(file->isVisible());
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(newProfile).center());
        QTRY_VERIFY(run.editor());
        QVERIFY(run.app.sheets().editorShown());
        QVERIFY(!run.session().original());
        QVERIFY(run.session().draft().id != run.profile.id);
        QCOMPARE(run.editor()->windowModality(), Qt::WindowModal);
        // A second opener while it shows brings up no second editor.
        QTest::mouseClick(child<QAbstractButton>(&window, "newProfileButton"), Qt::LeftButton);
        QCOMPARE(window.findChildren<ProfileEditor *>().size(), 1);
        QVERIFY(run.closeEditor());

        QTest::mouseClick(child<QAbstractButton>(&window, "editProfileActionButton"), Qt::LeftButton);
        QTRY_VERIFY(run.editor());
        QCOMPARE(run.session().original(), std::optional<Profile>(run.profile));
        QCOMPARE(run.session().draft(), run.profile);
        QVERIFY(!run.editor()->picker());
        QVERIFY(run.closeEditor());

        QTest::mouseClick(child<QAbstractButton>(&window, "editSyncContentsButton"), Qt::LeftButton);
        QTRY_VERIFY(run.editor());
        QCOMPARE(run.session().original(), std::optional<Profile>(run.profile));
        QTRY_VERIFY(run.editor()->picker() && run.editor()->picker()->isVisible());
        QVERIFY(run.editor()->picker()->syncMode());
        QTest::keyClick(run.editor()->picker(), Qt::Key_Escape);
        QTRY_VERIFY(!run.editor()->picker() || !run.editor()->picker()->isVisible());
        QVERIFY(run.closeEditor());

        // After the contents opener, "New profile" opens a new profile
        // without the picker.
        QTest::mouseClick(child<QAbstractButton>(&window, "newProfileButton"), Qt::LeftButton);
        QTRY_VERIFY(run.editor());
        QVERIFY(!run.session().original());
        QTest::qWait(200);
        QVERIFY(!run.editor()->picker());
        QVERIFY(run.closeEditor());
    }

    void editSyncContentsWithoutAKnownProfileOpensNothing()
    {
        Running run;
        Q_EMIT run.app.notifications().editCorvaneContents(QUuid());
        Q_EMIT run.app.notifications().editCorvaneContents(QUuid::createUuid());
        QTest::qWait(100);
        QVERIFY(!run.app.window().findChild<ProfileEditor *>());
        QVERIFY(!run.app.sheets().editorShown());
    }
};

QTEST_MAIN(EditorSheetTest)
#include "editor_sheet_test.moc"
