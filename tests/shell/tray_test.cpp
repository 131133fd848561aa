// The system-tray menu over the model's states, and the ways out: "Quit
// Corvane" stops every job before the event loop ends, and closing the
// window without a system tray quits the same way.

#include "AppModelTesting.h"
#include "ShellTestSupport.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/Notifications.h"
#include "app/Tray.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString open = QStringLiteral("Open Corvane");
const QString quit = QStringLiteral("Quit Corvane");

struct TrayMenu {
    Notifications notifications;
    MainWindow window;
    Tray tray;

    explicit TrayMenu(AppModel &model) : window(model, notifications), tray(model, window) {}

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
    QTimer::singleShot(0, qApp, start);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(seconds * 1000);
    QApplication::exec();
    return !timedOut;
}

} // namespace

class TrayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void withoutProfilesTheMenuSaysSo()
    {
        ShellFolder folder;
        auto model = modelWith(folder, {});
        TrayMenu menu(*model);
        QCOMPARE(menu.tray.texts(),
                 (QStringList{open, QString(), QStringLiteral("No sync profiles"), QString(), quit}));
        QVERIFY(!menu.action("trayNoProfiles")->isEnabled());
        QCOMPARE(menu.tray.icon()->toolTip(), QStringLiteral("Corvane"));
        QCOMPARE(menu.action("quitAction")->shortcut(), QKeySequence(QKeySequence::Quit));
    }

    void aWatchedProfilePausesAndStartsFromTheMenu()
    {
        ShellFolder folder;
        const Profile site = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort(), QStringLiteral("Site"));
        auto model = modelWith(folder, {site});
        TrayMenu menu(*model);
        const QUuid generation = AppModelTesting::installJob(*model, site.id);
        AppModelTesting::workerEvents(*model, site.id, generation)(
            WorkerEvent::status(QStringLiteral("Watching"), QString(), 0));
        QCOMPARE(menu.tray.texts(), (QStringList{open, QString(), QStringLiteral("Site — Watching"),
                                                  QStringLiteral("Pause Site"), QString(), quit}));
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
        auto model = modelWith(folder, {refused, reviewing});
        TrayMenu menu(*model);
        AppModelTesting::installJob(*model, reviewing.id);
        AppModelTesting::finishCheck(*model, reviewing.id,
                                     {RemoteChange{QStringLiteral("index.html"), Fingerprint{1, 2, 3}, 100, false}},
                                     password);
        QCOMPARE(menu.tray.texts(),
                 (QStringList{open, QString(), QStringLiteral("R — Choose download contents"), QStringLiteral("Start R"),
                              QStringLiteral("V — Review remote changes"), QStringLiteral("Pause V"), QString(), quit}));
        model->shutdown();
    }

    void namesAreShownLiterallyAndProfilesComeAndGo()
    {
        ShellFolder folder;
        const Profile first = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort(), QStringLiteral("R&D"));
        auto model = modelWith(folder, {first});
        TrayMenu menu(*model);
        QCOMPARE(menu.tray.texts(), (QStringList{open, QString(), QStringLiteral("R&&D — Paused"),
                                                  QStringLiteral("Start R&&D"), QString(), quit}));

        // Two profiles of one name get a pair each.
        Profile twin = loopbackProfile(folder.localFolder(QStringLiteral("b")), closedPort(), QStringLiteral("R&D"));
        model->save(twin, password);
        QCOMPARE(menu.tray.texts().size(), 8);
        QCOMPARE(menu.action("trayStatusAction", 1)->property("profileId").toUuid(), twin.id);

        // The status entry selects its profile and brings the window.
        model->setSelection(first.id);
        menu.window.hide();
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
        auto model = modelWith(folder, {profile});
        TrayMenu menu(*model);
        QVERIFY(model->running(profile.id));
        const QuitWatch watch([&] { return model->running(profile.id); });
        QVERIFY(runUntilQuit([&] { menu.action("quitAction")->trigger(); }));
        QCOMPARE(watch.atQuit(), std::optional<bool>(false));
        // Nothing was saved or switched off by stopping.
        QVERIFY(model->profile(profile.id)->enabled);
    }

    void withoutATrayClosingTheWindowQuits()
    {
        ShellFolder folder;
        const Profile profile = failingProfile(folder);
        saveProfiles(folder, {profile});
        Application application(false, folder.store(), {{profile.id, password}});
        application.show();
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(!application.tray().shown());
        QVERIFY(application.model().running(profile.id));
        QVERIFY(runUntilQuit([&] { application.window().close(); }));
        QVERIFY(!application.model().running(profile.id));
    }
};

QTEST_MAIN(TrayTest)
#include "tray_test.moc"
