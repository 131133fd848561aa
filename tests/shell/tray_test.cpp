// The system-tray menu over the model's states, and the ways out: "Quit
// Corvane" stops every job before the event loop ends, and closing the
// window without a system tray quits the same way.

#include "AppModelTesting.h"
#include "ShellTestSupport.h"

#include "app/process/Application.h"
#include "app/window/MainWindow.h"
#include "app/window/Notifications.h"
#include "app/detail/ProfileDetail.h"
#include "app/process/Quit.h"
#include "app/sheets/RemoteChangesView.h"
#include "app/sheets/SheetPresenter.h"
#include "app/tray/Tray.h"
#include "editor/widgets/ProfileEditor.h"
#include "editor/widgets/RemoteDownloadPicker.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Runs the tray menu, the main window and the ways of quitting against a real model inside the
// test process. The menu tests build a TrayMenu, change the model directly or through
// AppModelTesting, and read the result back from the tray's texts and actions. The quit tests set
// up a scene with a running job, then let runUntilQuit turn the real event loop while a click, a
// key or a closed window ends it. Where a QuitWatch is used it must exist before the loop starts,
// as it records whether the job still ran at the moment of quitting.
const QString open = QStringLiteral("Open Corvane");
const QString quit = QStringLiteral("Quit Corvane");

// The main window and the tray item over the model, not shown.
struct TrayMenu : AppScene {
    TrayMenu(const ProfileFolder &folder, const QList<Profile> &profiles)
        : AppScene(folder, profiles, Parts::windowAndTray)
    {
    }

    // The base class is built before these references, so the window and the tray exist by now.
    // The calls are qualified because each member hides the base function of the same name.
    MainWindow &window = AppScene::window();
    Tray &tray = AppScene::tray();

    // Finds an entry by object name in menu order. Profiles share the names of their entries, so
    // index picks among them: action("trayStatusAction", 1) is the second profile's status entry.
    // With too few matches value() gives a null pointer.
    QAction *action(const char *name, int index = 0)
    {
        QList<QAction *> found;
        for (QAction *action : tray.menu()->actions()) {
            if (action->objectName() == QLatin1String(name))
                found.append(action);
        }
        return found.value(index);
    }
};

// Runs the application's event loop until something quits it, with start
// queued to run inside it; false when nothing quit within seconds.
bool runUntilQuit(const std::function<void()> &start, int seconds = 10)
{
    bool timedOut = false;
    // Queued, not called here: a request to quit made before exec() runs has no effect, and the
    // loop would then run until the guard ends it.
    QTimer::singleShot(0, qApp, start);
    // Local on purpose: it is destroyed on return, so a guard that has not fired cannot end a
    // later loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(seconds * 1000);
    // The exit code is dropped; the flag alone tells a quit from a timeout.
    QApplication::exec();
    return !timedOut;
}

// What is in front when Ctrl+Q is pressed.
enum class Front { window, trayMenu, editor, picker, reviewSheet, alert, removeConfirmation };

// Brings that in front of the shown application's window and returns it
// once it has the keyboard.
QWidget *bringToFront(Application &application, Front front, const Profile &profile)
{
    SheetPresenter &sheets = application.sheets();
    switch (front) {
    case Front::window:
        return &application.window();
    case Front::trayMenu:
        // popup() returns at once, where exec() would block here until the menu closed.
        application.tray().menu()->popup(application.window().geometry().center());
        return application.tray().menu();
    case Front::editor:
        sheets.openEditor(profile, editor::EditorOpening::form);
        return sheets.editor();
    case Front::picker: {
        sheets.openEditor(profile, editor::EditorOpening::syncContentsPicker);
        auto *editor = qobject_cast<ProfileEditor *>(sheets.editor());
        // The picker may come up after the editor does, so it is waited for. An editor of another
        // type or a wait that runs out gives null, which the caller's QVERIFY reports.
        return editor && QTest::qWaitFor([&] { return editor->picker() != nullptr; }) ? editor->picker() : nullptr;
    }
    // The sheet is reached through the model: a job is installed and its check finishes with one
    // remote change to review.
    case Front::reviewSheet:
        AppModelTesting::installJob(application.model(), profile.id);
        AppModelTesting::finishCheck(application.model(), profile.id,
                                     {RemoteChange{QStringLiteral("index.html"), Fingerprint{1, 2, 3}, 100, false}},
                                     password);
        return QTest::qWaitFor([&] { return sheets.reviewSheet() != nullptr; }) ? sheets.reviewSheet() : nullptr;
    case Front::alert:
        application.model().setAlert(QStringLiteral("Something went wrong."));
        return QTest::qWaitFor([&] { return sheets.alertBox() != nullptr; }) ? sheets.alertBox() : nullptr;
    case Front::removeConfirmation:
        sheets.confirmRemove(profile.id);
        return sheets.removeConfirmation();
    }
    // Not reached for the listed values, as each case returns.
    return nullptr;
}

} // namespace

class TrayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at separate locations, away from the user's own settings and
    // data, and has to be on before the first scene is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void withoutProfilesTheMenuSaysSo()
    {
        ShellFolder folder;
        TrayMenu menu(folder, {});
        QCOMPARE(menu.tray.texts(),
                 (QStringList{open, QString(), QStringLiteral("No sync profiles"), QString(), quit}));
        QVERIFY(!menu.action("trayNoProfiles")->isEnabled());
        QCOMPARE(menu.tray.icon()->toolTip(), QStringLiteral("Corvane"));
        QCOMPARE(menu.action("quitAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    void aWatchedProfilePausesAndStartsFromTheMenu()
    {
        ShellFolder folder;
        const Profile site = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort(), QStringLiteral("Site"));
        TrayMenu menu(folder, {site});
        AppModel *const model = &menu.model();
        const QUuid generation = AppModelTesting::installJob(*model, site.id);
        // The event is sent for the generation that installJob returned, tying it to this job. The
        // texts are read right after it, with no wait, so the menu has to follow the model at
        // once.
        AppModelTesting::workerEvents(*model, site.id, generation)(
            WorkerEvent::status(QStringLiteral("Watching"), QString(), 0));
        QCOMPARE(menu.tray.texts(), (QStringList{open, QString(), QStringLiteral("Site — Watching"),
                                                  QStringLiteral("Pause Site"), QString(), quit}));
        // Kept to compare after the pause: the same pointer shows that the entry was reused and
        // not rebuilt.
        QAction *status = menu.action("trayStatusAction");

        menu.action("trayToggleAction")->trigger();
        QVERIFY(!model->running(site.id));
        QCOMPARE(menu.tray.texts(), (QStringList{open, QString(), QStringLiteral("Site — Paused"),
                                                  QStringLiteral("Start Site"), QString(), quit}));
        // Updated in place: the same entries, new texts.
        QCOMPARE(menu.action("trayStatusAction"), status);
    }

    void refusedAndReviewingProfiles()
    {
        ShellFolder folder;
        // Owes its initial download without a choice of contents: refused.
        Profile refused = loopbackProfile(folder.localFolder(QStringLiteral("r")), closedPort(), QStringLiteral("R"));
        refused.needsDownload = true;
        refused.enabled = true;
        const Profile reviewing = loopbackProfile(folder.localFolder(QStringLiteral("v")), closedPort(),
                                                  QStringLiteral("V"));
        TrayMenu menu(folder, {refused, reviewing});
        AppModel *const model = &menu.model();
        // A job that waits for a review still counts as one, so the menu below offers "Pause V",
        // while the refused profile offers "Start R" although it is enabled.
        AppModelTesting::installJob(*model, reviewing.id);
        AppModelTesting::finishCheck(*model, reviewing.id,
                                     {RemoteChange{QStringLiteral("index.html"), Fingerprint{1, 2, 3}, 100, false}},
                                     password);
        QCOMPARE(menu.tray.texts(),
                 (QStringList{open, QString(), QStringLiteral("R — Choose download contents"), QStringLiteral("Start R"),
                              QStringLiteral("V — Review remote changes"), QStringLiteral("Pause V"), QString(), quit}));
        // The reviewing profile still has its job here, so the model is shut down while the menu
        // and the folder exist.
        model->shutdown();
    }

    void namesAreShownLiterallyAndProfilesComeAndGo()
    {
        ShellFolder folder;
        const Profile first = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort(), QStringLiteral("R&D"));
        TrayMenu menu(folder, {first});
        AppModel *const model = &menu.model();
        // A single & in a menu text marks the shortcut letter and is not drawn. Doubled, "R&&D"
        // reads as "R&D" on screen.
        QCOMPARE(menu.tray.texts(), (QStringList{open, QString(), QStringLiteral("R&&D — Paused"),
                                                  QStringLiteral("Start R&&D"), QString(), quit}));

        // Two profiles of one name get a pair each.
        Profile twin = loopbackProfile(folder.localFolder(QStringLiteral("b")), closedPort(), QStringLiteral("R&D"));
        model->save(twin, password);
        // One profile gives six texts and the twin adds a status and a toggle entry: 6 + 2 = 8.
        QCOMPARE(menu.tray.texts().size(), 8);
        // The twins' texts look alike, so only the id stored on the entry tells which profile it
        // acts on.
        QCOMPARE(menu.action("trayStatusAction", 1)->property("profileId").toUuid(), twin.id);

        // The status entry selects its profile and brings the window.
        model->setSelection(first.id);
        menu.window.hide();
        // The first profile is selected and the window hidden beforehand, so both checks below can
        // pass only through this click.
        menu.action("trayStatusAction", 1)->trigger();
        QCOMPARE(model->selection(), std::optional<QUuid>(twin.id));
        QVERIFY(menu.window.isVisible());

        menu.window.hide();
        menu.action("trayOpenAction")->trigger();
        QVERIFY(menu.window.isVisible());

        model->remove(first.id);
        model->remove(twin.id);
        QCOMPARE(menu.tray.texts(),
                 (QStringList{open, QString(), QStringLiteral("No sync profiles"), QString(), quit}));
    }

    void quitStopsEveryJobBeforeTheLoopEnds()
    {
        ShellFolder folder;
        const Profile profile = failingProfile(folder);
        TrayMenu menu(folder, {profile});
        AppModel *const model = &menu.model();
        // The scene starts the job by itself. Without this check, a job that never ran would look
        // like one stopped in time.
        QVERIFY(model->running(profile.id));
        const QuitWatch watch([&] { return model->running(profile.id); });
        QVERIFY(runUntilQuit([&] { menu.action("quitAction")->trigger(); }));
        // Two things in one comparison: an empty optional, meaning no quit was recorded, fails
        // just as true does, which would mean a job still running.
        QCOMPARE(watch.atQuit(), std::optional<bool>(false));
        // Nothing was saved or switched off by stopping.
        QVERIFY(model->profile(profile.id)->enabled);
    }

    // Ctrl+Q is the quit action's one shortcut, heard in every window of
    // the application: each job is stopped before the loop is asked to end.
    void ctrlQQuitsWhateverIsInFront_data()
    {
        QTest::addColumn<Front>("front");
        QTest::newRow("main window") << Front::window;
        QTest::newRow("tray menu") << Front::trayMenu;
        QTest::newRow("editor") << Front::editor;
        QTest::newRow("picker") << Front::picker;
        QTest::newRow("review sheet") << Front::reviewSheet;
        QTest::newRow("alert") << Front::alert;
        QTest::newRow("remove confirmation") << Front::removeConfirmation;
    }

    void ctrlQQuitsWhateverIsInFront()
    {
        QFETCH(Front, front);
        ShellFolder folder;
        const Profile profile = failingProfile(folder);
        AppScene scene(folder, {profile});
        Application &application = scene.app();
        application.show();
        // The main window must be active first, so that what is brought up next takes the focus
        // from it.
        QVERIFY(QTest::qWaitForWindowActive(&application.window()));
        QWidget *shown = bringToFront(application, front, profile);
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // The key goes where the user's would: to the popup, or to the
        // window that is active.
        if (front == Front::trayMenu) {
            QCOMPARE(QApplication::activePopupWidget(), shown);
        } else {
            // Activation arrives through the event loop, so it is retried, while a popup is
            // registered as soon as it opens.
            QTRY_COMPARE(QApplication::activeWindow(), shown);
            if (front != Front::window)
                QCOMPARE(QApplication::activeModalWidget(), shown);
        }
        QVERIFY(application.model().running(profile.id));

        const QuitWatch watch([&] { return application.model().running(profile.id); });
        // Counts how often the action fires. One key press must give exactly one, whichever window
        // hears it.
        QSignalSpy quit(application.window().quitAction(), &QAction::triggered);
        QVERIFY(runUntilQuit([&] {
            // A real key press lands on the focused child, so the key is sent there, or to the
            // window itself when no child has the focus.
            QWidget *target = shown->focusWidget() ? shown->focusWidget() : shown;
            QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        }));
        QCOMPARE(watch.atQuit(), std::optional<bool>(false));
        QCOMPARE(quit.size(), 1);
    }

    // The footer says what closing the window does on this desktop, and
    // follows the tray as it comes and goes; closing does what it says.
    void theFooterSaysWhatClosingDoes()
    {
        ShellFolder folder;
        const Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
        AppScene scene(folder, {profile});
        Application &application = scene.app();
        application.show();
        // Looked up once and read again after each change, so the footer has to keep this label
        // and only change its text.
        const QLabel *footer = application.window().detail()->findChild<QLabel *>(QStringLiteral("detailFooter"));
        const QString keeps = QStringLiteral(
            "Keep Corvane running to sync. Closing this window keeps it in the system tray; quitting stops transfers.");
        const QString quits =
            QStringLiteral("Keep Corvane running to sync. Closing this window quits it and stops transfers.");
        // Offscreen there is no tray.
        QCOMPARE(footer->text(), quits);

        bool available = true;
        // Replaces the question whether a tray exists with the local flag. Setting it updates the
        // footer at once, hence the plain compare.
        application.tray().setTrayAvailability([&] { return available; });
        QCOMPARE(footer->text(), keeps);
        application.window().close();
        QVERIFY(!quitting());
        // Closing only hid the window, so the same one is shown again for the rest of the test.
        application.window().showAndRaise();

        // The desktop's tray goes away, and comes back, by itself.
        available = false;
        // Nothing tells the tray that the flag changed; it has to notice by asking again, which
        // gets up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(footer->text(), quits, 5000);
        available = true;
        QTRY_COMPARE_WITH_TIMEOUT(footer->text(), keeps, 5000);
    }

    void withoutATrayClosingTheWindowQuits()
    {
        ShellFolder folder;
        const Profile profile = failingProfile(folder);
        AppScene scene(folder, {profile});
        Application &application = scene.app();
        application.show();
        // A precondition of the test: on a desktop with a tray it stops here, since closing the
        // window would not quit there.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(!application.tray().shown());
        QVERIFY(application.model().running(profile.id));
        // Closed from inside the running loop, so that the quit it causes has a loop to end.
        QVERIFY(runUntilQuit([&] { application.window().close(); }));
        QVERIFY(!application.model().running(profile.id));
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The moc
// include below is needed because a Q_OBJECT class is defined in a source file.
QTEST_MAIN(TrayTest)
#include "tray_test.moc"
