// The built program as a process: the checks need no display, one user
// interface per data folder, termination signals end it through the
// orderly path with no curl child left, and the installation puts the
// program, its desktop entry and its icon where a desktop finds them.

#include "ShellTestSupport.h"

#include "app/Application.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "model/PasswordStore.h"
#include "model/SavedState.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace corvane;
using namespace corvane::test;

namespace {

// A private home for the program: data, configuration and temporary files.
struct Home {
    QTemporaryDir dir;
    QString dataName;

    QString data() const { return dir.filePath(dataName); }
    QString corvaneData() const { return data() + QStringLiteral("/Corvane"); }
    QString temporary() const { return dir.filePath(QStringLiteral("tmp")); }
    QString runtime() const { return dir.filePath(QStringLiteral("run")); }

    explicit Home(QString dataName = QStringLiteral("data")) : dataName(std::move(dataName))
    {
        QDir().mkpath(temporary());
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("TMPDIR"), temporary());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    void start(QProcess &process, const QStringList &arguments = {}) const
    {
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(CORVANE_PROGRAM), arguments);
        QVERIFY(process.waitForStarted());
    }
};

// The pids of the process's children.
QList<qint64> childProcesses(qint64 pid)
{
    QList<qint64> pids;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                pids.append(child.trimmed().toLongLong());
        }
    }
    return pids;
}

QByteArray commandOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\0').value(0) : QByteArray();
}

bool finishes(QProcess &process, int ms)
{
    return waitFor(ms / 1000.0, [&] { return process.state() == QProcess::NotRunning; });
}

} // namespace

class ProcessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // With no display at all (a platform that needs one would abort), the
    // integration run still reads its port and refuses port 0.
    void theChecksNeedNoDisplay()
    {
        Home home;
        QProcess process;
        QProcessEnvironment environment = home.environment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CORVANE_PROGRAM), {QStringLiteral("--integration-test"), QStringLiteral("--demo")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardError(), QByteArray("Use the fixture's loopback port.\n"));
        QVERIFY(!QDir(home.corvaneData()).exists());
    }

    void aSecondLaunchRaisesTheFirst_data()
    {
        QTest::addColumn<QString>("dataName");
        QTest::newRow("short data folder") << QStringLiteral("data");
        // Too long for a socket beside the lock: the socket goes to the
        // runtime folder.
        QTest::newRow("long data folder") << QStringLiteral("data/") + QString(120, QLatin1Char('d'));
    }

    // The test holds the data folder the way a first window does; the
    // program started over it asks for the window and ends at once.
    void aSecondLaunchRaisesTheFirst()
    {
        QFETCH(QString, dataName);
        Home home(dataName);
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.runtime()));
        const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", runtime); });
        QVERIFY(QDir().mkpath(home.corvaneData()));
        auto first = std::make_unique<SingleInstance>(home.corvaneData());
        QCOMPARE(first->acquire(), SingleInstance::Claim::acquired);
        QVERIFY2(first->listening(), qPrintable(first->errorString()));
        QVERIFY(QFile::encodeName(first->socketPath()).size() < 108);
        ShellFolder folder;
        Application application(false, folder.store(), {});
        application.raiseOnRequestsFrom(*first);
        QVERIFY(!application.window().isVisible());

        QProcess second;
        home.start(second);
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(application.window().isVisible());

        // Released, the folder is free for the next one.
        first.reset();
        SingleInstance next(home.corvaneData());
        QCOMPARE(next.acquire(), SingleInstance::Claim::acquired);
    }

    // A lock held by a live process is another instance; a lock that cannot
    // be made at all is not, and says why.
    void aLockThatCannotBeMadeIsNoOtherInstance()
    {
        ShellFolder folder;
        SingleInstance first(folder.path());
        QCOMPARE(first.acquire(), SingleInstance::Claim::acquired);
        SingleInstance second(folder.path());
        QCOMPARE(second.acquire(), SingleInstance::Claim::heldByAnother);

        SingleInstance nowhere(folder.path() + QStringLiteral("/missing"));
        QCOMPARE(nowhere.acquire(), SingleInstance::Claim::failed);
        QVERIFY(nowhere.errorString().contains(nowhere.lockPath()));
        QVERIFY(!nowhere.listening());
    }

    // Once the loop has ended nobody answers: the socket is gone.
    void theSocketClosesWhenTheLoopEnds()
    {
        ShellFolder folder;
        SingleInstance instance(folder.path());
        QCOMPARE(instance.acquire(), SingleInstance::Claim::acquired);
        QVERIFY(instance.listening());
        QVERIFY(QFile::exists(instance.socketPath()));
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!instance.listening());
        QVERIFY(!QFile::exists(instance.socketPath()));
        QVERIFY(!instance.raiseFirst(500));
    }

    // A first program that was killed leaves its lock and socket behind;
    // the next launch takes them over and runs.
    void aKilledFirstDoesNotBlockTheNext()
    {
        Home home;
        QProcess first;
        home.start(first);
        QVERIFY(waitFor(20, [&] { return QFile::exists(home.corvaneData() + QStringLiteral("/corvane.socket")); }));
        first.kill();
        QVERIFY(finishes(first, 20000));
        QVERIFY(QFile::exists(home.corvaneData() + QStringLiteral("/corvane.lock")));
        QProcess next;
        home.start(next);
        QVERIFY(!finishes(next, 1500));
        next.terminate();
        QVERIFY(finishes(next, 20000));
        QCOMPARE(next.exitCode(), 0);
    }

    void twoProgramsOverOneDataFolder()
    {
        Home home;
        QProcess first;
        home.start(first);
        QVERIFY(waitFor(20, [&] { return QFile::exists(home.corvaneData() + QStringLiteral("/corvane.socket")); }));
        QProcess second;
        home.start(second);
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(finishes(first, 20000));
        QCOMPARE(first.exitCode(), 0);
        // The lock went with it: a new launch takes the folder.
        SingleInstance after(home.corvaneData());
        QCOMPARE(after.acquire(), SingleInstance::Claim::acquired);
    }

    void eachTerminationSignalQuitsInOrder_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    // In this process: the signal reaches the loop, which stops every job
    // before it asks the loop to end.
    void eachTerminationSignalQuitsInOrder()
    {
        QFETCH(int, signal);
        ShellFolder folder;
        const Profile profile = failingProfile(folder);
        saveProfiles(folder, {profile});
        TerminationSignals termination;
        Application application(false, folder.store(), {{profile.id, password}});
        application.quitOn(termination);
        QVERIFY(application.model().running(profile.id));
        const QuitWatch watch([&] { return application.model().running(profile.id); });
        QTimer::singleShot(0, [signal] { ::raise(signal); });
        QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(watch.atQuit(), std::optional<bool>(false));
    }

    // The built program uploading a large file to the fixture: SIGTERM
    // while curl runs ends it with status 0 and no curl left.
    void sigtermLeavesNoChild()
    {
        Home home;
        ShellFolder folder;
        const QString local = folder.localFolder(QStringLiteral("site"));
        QFile big(local + QStringLiteral("/big.bin"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.write(QByteArray(16 * 1024 * 1024, 'x')) > 0);
        big.close();
        Profile profile = loopbackProfile(local, qEnvironmentVariableIntValue("FTP_FIXTURE_PORT"));
        profile.username = qEnvironmentVariable("FTP_FIXTURE_USER");
        profile.remoteFolder = QStringLiteral("/site/empty");
        profile.enabled = true;
        SavedState state;
        state.profiles = {profile};
        StateStore(home.corvaneData()).save(state);
        PasswordStore::save(qEnvironmentVariable("FTP_FIXTURE_PASSWORD"), profile.id);

        QProcess program;
        home.start(program);
        // The server check runs curl briefly; the upload's curl is the one
        // still running a second after it was first seen.
        qint64 curl = 0;
        QDeadlineTimer seen;
        QVERIFY(waitFor(60, [&] {
            if (curl != 0 && !commandOf(curl).endsWith("curl"))
                curl = 0;
            if (curl == 0) {
                for (const qint64 child : childProcesses(program.processId())) {
                    if (commandOf(child).endsWith("curl")) {
                        curl = child;
                        seen.setRemainingTime(1000);
                    }
                }
            }
            return curl != 0 && seen.hasExpired();
        }));
        program.terminate();
        QVERIFY(finishes(program, 20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(!commandOf(curl).endsWith("curl"), "curl outlived the program");
        const QStringList left = QDir(home.temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
        // Stopping saved nothing: the profile stays switched on.
        QVERIFY(StateStore(home.corvaneData()).load().profiles.first().enabled);
        PasswordStore::remove(profile.id);
    }

    void theInstallationReachesTheDesktop()
    {
        QTemporaryDir prefix;
        QProcess install;
        install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(CORVANE_BUILD_DIR),
                                                QStringLiteral("--prefix"), prefix.path()});
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

        QVERIFY(QFileInfo(prefix.filePath(QStringLiteral("bin/corvane"))).isExecutable());
        QSettings entry(prefix.filePath(QStringLiteral("share/applications/corvane.desktop")), QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        QCOMPARE(entry.value(QStringLiteral("Name")).toString(), QStringLiteral("Corvane"));
        QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("corvane"));
        QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("corvane"));
        for (const int size : {16, 32, 48, 64, 128, 256}) {
            const QImage icon(prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/corvane.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
            // Painted: the middle is teal-ish, the corners clear.
            QVERIFY(qAlpha(icon.pixel(0, 0)) == 0);
            const QColor middle = icon.pixelColor(size / 5, size / 2);
            QVERIFY2(middle.blue() > middle.red(), qPrintable(middle.name()));
        }
    }
};

QTEST_MAIN(ProcessTest)
#include "process_test.moc"
