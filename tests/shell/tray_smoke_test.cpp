// The application on a real X screen with a system-tray host: the icon
// shows, its menu starts and pauses a profile, closing the window keeps
// the process, "Open Corvane" brings the window back, and Ctrl+Q stops
// every job on the way out.

#include "ShellTestSupport.h"

#include "app/process/Application.h"
#include "app/detail/ProfileDetail.h"
#include "app/process/Quit.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

// A window manager on a busy virtual screen can take a while to map a window.
constexpr int kExposeTimeoutMs = 20000;

class TraySmokeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 15000);
    }

    void theTrayKeepsCorvaneRunning()
    {
        ShellFolder folder;
        const Profile site = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort(), QStringLiteral("Site"));
        AppScene scene(folder, {site});
        Application &application = scene.app();
        application.show();
        QVERIFY(QTest::qWaitForWindowExposed(&application.window(), kExposeTimeoutMs));
        QTRY_VERIFY(application.tray().shown());
        // The footer says what closing does here.
        QTRY_COMPARE(application.window().detail()->findChild<QLabel *>(QStringLiteral("detailFooter"))->text(),
                     QStringLiteral("Keep Corvane running to sync. Closing this window keeps it in the system tray; "
                                    "quitting stops transfers."));

        auto action = [&](const char *name) {
            for (QAction *entry : application.tray().menu()->actions()) {
                if (entry->objectName() == QLatin1String(name))
                    return entry;
            }
            return static_cast<QAction *>(nullptr);
        };
        QCOMPARE(application.tray().texts(),
                 (QStringList{QStringLiteral("Open Corvane"), QString(), QStringLiteral("Site — Paused"),
                              QStringLiteral("Start Site"), QString(), QStringLiteral("Quit Corvane")}));
        action("trayToggleAction")->trigger();
        QVERIFY(application.model().running(site.id));
        QCOMPARE(action("trayToggleAction")->text(), QStringLiteral("Pause Site"));
        action("trayToggleAction")->trigger();
        QVERIFY(!application.model().running(site.id));
        QCOMPARE(action("trayToggleAction")->text(), QStringLiteral("Start Site"));

        // Closing keeps the process, and a running job with it.
        action("trayToggleAction")->trigger();
        application.window().close();
        QTest::qWait(300);
        QVERIFY(!application.window().isVisible());
        QVERIFY(!quitting());
        QVERIFY(application.model().running(site.id));
        action("trayOpenAction")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&application.window(), kExposeTimeoutMs));

        // Ctrl+Q in the window stops every job before it asks the loop to end.
        const QuitWatch watch([&] { return application.model().running(site.id); });
        QTimer::singleShot(0, &application.window(), [&] {
            application.window().activateWindow();
            QTest::keyClick(&application.window(), Qt::Key_Q, Qt::ControlModifier);
        });
        QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(watch.atQuit(), std::optional<bool>(false));
    }
};

QTEST_MAIN(TraySmokeTest)
#include "tray_smoke_test.moc"
