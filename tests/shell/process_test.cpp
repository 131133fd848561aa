// The built program as a process: the checks need no display, one user
// interface per data folder (a lock only a live process holds, a socket
// that trusts its peers no further than one short request), a start that
// fails before its window says so where the user looks, termination
// signals end it through the orderly path with no curl child left, and the
// installation puts the program, its desktop entry and its icon where a
// desktop finds them.

#include "ShellTestSupport.h"

#include "app/process/Application.h"
#include "app/process/InstanceLock.h"
#include "app/sheets/SheetPresenter.h"
#include "app/process/SingleInstance.h"
#include "app/process/StartupFailure.h"
#include "app/process/TerminationSignals.h"
#include "model/PasswordStore.h"
#include "model/SavedState.h"
#include "transport/UniqueFd.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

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

    // No platform can start: an X one is asked for, and no display named.
    QProcessEnvironment environmentWithoutDisplay() const
    {
        QProcessEnvironment environment = this->environment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

    QString lock() const { return corvaneData() + QStringLiteral("/corvane.lock"); }
    QString socket() const { return corvaneData() + QStringLiteral("/corvane.socket"); }

    void start(QProcess &process, const QStringList &arguments = {}) const
    {
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(CORVANE_PROGRAM), arguments);
        QVERIFY(process.waitForStarted());
    }
};

// The folder's lock, taken by this process.
InstanceLock takenLock(const QString &folder)
{
    InstanceLock lock(SingleInstance::lockPath(folder));
    lock.take();
    return lock;
}

// A connection to a local socket with every wait bounded, or an invalid
// descriptor.
UniqueFd connectTo(const QString &path)
{
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const timeval limit {10, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof address.sun_path - 1));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return UniqueFd();
    return fd;
}

// Whether this process may make mount namespaces of its own (as root).
bool canMountPrivately()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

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
        InstanceLock lock = takenLock(home.corvaneData());
        QVERIFY2(lock.held(), qPrintable(lock.errorString()));
        auto first = std::make_unique<SingleInstance>(home.corvaneData(), std::move(lock));
        QVERIFY2(first->listening(), qPrintable(first->errorString()));
        QVERIFY(QFile::encodeName(first->socketPath()).size() < 108);
        ShellFolder folder;
        Application application(folder.store(), {});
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
        QVERIFY(takenLock(home.corvaneData()).held());
    }

    // A lock held by a live process is another instance; a lock that cannot
    // be made at all is not, and says why.
    void aLockThatCannotBeMadeIsNoOtherInstance()
    {
        ShellFolder folder;
        InstanceLock first = takenLock(folder.path());
        QVERIFY(first.held());
        InstanceLock second(SingleInstance::lockPath(folder.path()));
        QCOMPARE(second.take(), InstanceLock::Claim::heldByAnother);
        QVERIFY(!second.held());

        InstanceLock nowhere(SingleInstance::lockPath(folder.path() + QStringLiteral("/missing")));
        QCOMPARE(nowhere.take(), InstanceLock::Claim::failed);
        QCOMPARE(nowhere.errorString(),
                 QStringLiteral("Cannot create %1: No such file or directory.").arg(nowhere.path()));
        QVERIFY(!nowhere.held());
    }

    void aLockThatNoProcessHoldsIsTakenOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << QStringLiteral("empty");
        // A home restored from a backup taken while the program ran there.
        QTest::newRow("another host's lock") << QStringLiteral("another host");
        // Its pid now names some other live process of the name it gives.
        QTest::newRow("a live process named in it") << QStringLiteral("live process");
    }

    // Whatever a lock file holds, it blocks nobody once no process holds
    // the lock: the program takes the folder, listens, and a later launch
    // raises it.
    void aLockThatNoProcessHoldsIsTakenOver()
    {
        QFETCH(QString, kind);
        Home home;
        QVERIFY(QDir().mkpath(home.corvaneData()));
        // What a lock of the platform's own kind writes, taken and kept
        // elsewhere by this process.
        QTemporaryDir elsewhere;
        QLockFile held(elsewhere.filePath(QStringLiteral("other.lock")));
        QVERIFY(held.tryLock(0));
        QFile heldFile(elsewhere.filePath(QStringLiteral("other.lock")));
        QVERIFY(heldFile.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = heldFile.readAll().split('\n');
        QVERIFY(lines.size() >= 3);
        QByteArray content;
        if (kind == QStringLiteral("another host")) {
            lines[2] = "elsewhere.example";
            content = lines.join('\n');
        } else if (kind == QStringLiteral("live process")) {
            content = lines.join('\n');
        }
        QFile lockFile(home.lock());
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        QCOMPARE(lockFile.write(content), content.size());
        lockFile.close();

        QProcess first;
        home.start(first);
        QVERIFY2(waitFor(20, [&] { return QFile::exists(home.socket()) || first.state() == QProcess::NotRunning; })
                     && first.state() == QProcess::Running,
                 first.readAllStandardError().constData());
        // Held, the file names its holder.
        QCOMPARE(lockFile.open(QIODevice::ReadOnly) ? lockFile.readAll() : QByteArray(),
                 QByteArray::number(first.processId()) + '\n');
        QProcess second;
        home.start(second);
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(second.exitCode(), 0);
        first.terminate();
        QVERIFY(finishes(first, 20000));
        QCOMPARE(first.exitCode(), 0);
    }

    // A live holder that does not answer on its socket: the later launch
    // says which file names it, also where no display is.
    void aHolderThatDoesNotAnswerIsNamed()
    {
        Home home;
        QVERIFY(QDir().mkpath(home.corvaneData()));
        const InstanceLock lock = takenLock(home.corvaneData());
        QVERIFY(lock.held());
        QFile lockFile(home.lock());
        QVERIFY(lockFile.open(QIODevice::ReadOnly));
        QCOMPARE(lockFile.readAll(), QByteArray::number(QCoreApplication::applicationPid()) + '\n');

        QProcess second;
        second.setProcessEnvironment(home.environmentWithoutDisplay());
        second.start(QStringLiteral(CORVANE_PROGRAM), QStringList());
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(second.readAllStandardError()),
                 QStringLiteral("Corvane is already running.\nIt does not answer; check the process named in %1.\n")
                     .arg(home.lock()));
    }

    void aFolderThatCannotBeWrittenEndsTheStartVisibly_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file system") << QStringLiteral("read-only mount")
                                               << QStringLiteral("Read-only file system");
        QTest::newRow("full file system") << QStringLiteral("full mount") << QStringLiteral("No space left on device");
        QTest::newRow("folder without write permission") << QStringLiteral("mode 0500")
                                                         << QStringLiteral("Permission denied");
        QTest::newRow("a folder where the lock belongs") << QStringLiteral("lock is a folder")
                                                         << QStringLiteral("Is a directory");
    }

    // The lock cannot be made: the reason reaches standard error and, with a
    // display, a box that waits for the user; without one the program ends
    // at once with status 1.
    void aFolderThatCannotBeWrittenEndsTheStartVisibly()
    {
        QFETCH(QString, way);
        QFETCH(QString, reason);
        Home home;
        QVERIFY(QDir().mkpath(home.corvaneData()));
        QString program = QStringLiteral(CORVANE_PROGRAM);
        QStringList arguments;
        if (way.endsWith(QStringLiteral("mount"))) {
            if (!canMountPrivately())
                QSKIP("No mount namespace of its own can be made here.");
            // The file system lives in the program's namespace only, and
            // goes with it.
            const QString options = way == QStringLiteral("read-only mount") ? QStringLiteral("ro,size=1m")
                                                                             : QStringLiteral("size=1m,nr_inodes=1");
            program = QStringLiteral("unshare");
            arguments = {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("mount -t tmpfs -o %1 corvane-test \"$0\" && exec \"$1\"").arg(options),
                         home.corvaneData(), QStringLiteral(CORVANE_PROGRAM)};
        } else if (way == QStringLiteral("mode 0500")) {
            if (::geteuid() == 0)
                QSKIP("The superuser writes into any folder.");
            QVERIFY(QFile::setPermissions(home.corvaneData(), QFile::ReadOwner | QFile::ExeOwner));
        } else {
            QVERIFY(QDir().mkpath(home.lock()));
        }
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(home.corvaneData(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        const QByteArray line = QStringLiteral("Cannot create %1: %2.\n").arg(home.lock(), reason).toLocal8Bit();

        QProcess headless;
        headless.setProcessEnvironment(home.environmentWithoutDisplay());
        headless.start(program, arguments);
        QVERIFY(finishes(headless, 20000));
        QCOMPARE(headless.exitStatus(), QProcess::NormalExit);
        QCOMPARE(headless.exitCode(), 1);
        QCOMPARE(headless.readAllStandardError(), line);

        QProcess shown;
        const auto end = qScopeGuard([&] { shown.kill(); shown.waitForFinished(20000); });
        shown.setProcessEnvironment(home.environment());
        shown.start(program, arguments);
        QByteArray error;
        QVERIFY(waitFor(20, [&] {
            error += shown.readAllStandardError();
            return error.contains('\n') || shown.state() == QProcess::NotRunning;
        }));
        // The platform may add notes of its own after it.
        QCOMPARE(error.left(line.size()), line);
        // The box holds the process until the user closes it.
        QVERIFY(!finishes(shown, 1500));
        QVERIFY(!QFileInfo(home.lock()).isFile());
    }

    // The box of a failed start: titled "Corvane", the reason as plain text
    // (nothing in it is read as markup), then the folder; OK closes it.
    void theStartupFailureBoxNamesReasonAndFolder()
    {
        const QString reason = QStringLiteral("Cannot create /home/<b>you</b>/corvane.lock: Permission denied.");
        const QString folder = QStringLiteral("/home/<b>you</b>");
        QString title;
        QString text;
        std::optional<Qt::TextFormat> format;
        QTimer answer;
        answer.setInterval(30);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            answer.stop();
            title = box->windowTitle();
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            text = label ? label->text() : QString();
            format = label ? std::optional(label->textFormat()) : std::nullopt;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        answer.start();
        // Never left waiting: the box goes after a while whatever happens.
        QTimer::singleShot(20000, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        showStartupFailure(reason, folder);
        QCOMPARE(title, QStringLiteral("Corvane"));
        QCOMPARE(format, std::optional(Qt::PlainText));
        QCOMPARE(text, reason + QStringLiteral("\n\nData folder: ") + folder);
    }

    // A data folder that cannot even be made is no failed start: no lock is
    // taken, and the window opens with the model's alert and no profiles.
    void aDataFolderThatCannotBeMadeOpensTheWindowWithItsAlert()
    {
        Home home;
        QFile plain(home.dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        // In this process, the test mode's data folder below a regular file.
        const QByteArray homeVariable = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(plain.fileName() + QStringLiteral("/home")));
        const auto restore = qScopeGuard([&] { qputenv("HOME", homeVariable); });
        {
            Application application(Application::Profiles::saved);
            application.show();
            QVERIFY(application.model().profiles().isEmpty());
            const auto alertShown = [&] {
                return application.sheets().alertBox() && application.sheets().alertBox()->isVisible();
            };
            QVERIFY(waitFor(10, alertShown));
            const QString alert = application.sheets().alertBox()->text();
            QVERIFY2(alert.startsWith(QStringLiteral("Could not load saved profiles: Cannot create the folder ")),
                     qPrintable(alert));
            QVERIFY2(alert.endsWith(QStringLiteral(": Not a directory. Your saved file has been left untouched.")),
                     qPrintable(alert));
        }

        // The program: it runs on with its window.
        QProcess program;
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), plain.fileName());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CORVANE_PROGRAM), QStringList());
        QVERIFY(!finishes(program, 1500));
        program.terminate();
        QVERIFY(finishes(program, 20000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!program.readAllStandardError().contains("Cannot create"));
    }

    // Once the loop has ended nobody answers: the socket is gone.
    void theSocketClosesWhenTheLoopEnds()
    {
        ShellFolder folder;
        SingleInstance instance(folder.path(), takenLock(folder.path()));
        QVERIFY(instance.listening());
        QVERIFY(QFile::exists(instance.socketPath()));
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!instance.listening());
        QVERIFY(!QFile::exists(instance.socketPath()));
        QVERIFY(!SingleInstance::raiseFirst(folder.path(), 500));
    }

    void aPeerThatDoesNotAskIsDropped_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("silent") << QByteArray();
        QTest::newRow("half a request") << QByteArrayLiteral("sh");
    }

    // A peer gets a little time to make its request, not a connection held
    // for ever; the next one is answered as ever.
    void aPeerThatDoesNotAskIsDropped()
    {
        QFETCH(QByteArray, sent);
        ShellFolder folder;
        SingleInstance instance(folder.path(), takenLock(folder.path()));
        int requests = 0;
        QObject::connect(&instance, &SingleInstance::activationRequested, [&] { ++requests; });
        QLocalSocket idle;
        idle.connectToServer(instance.socketPath());
        QVERIFY(idle.waitForConnected(5000));
        idle.write(sent);
        QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QLocalSocket::UnconnectedState, 15000);
        QCOMPARE(requests, 0);

        QLocalSocket asking;
        asking.connectToServer(instance.socketPath());
        QVERIFY(asking.waitForConnected(5000));
        asking.write("show\n");
        QTRY_COMPARE_WITH_TIMEOUT(requests, 1, 15000);
    }

    // A line with no end is cut off after a few bytes and its connection
    // closed: of 64 MiB offered, the program takes in no more than the
    // socket buffers hold, so it cannot have buffered more.
    void anEndlessRequestIsCutOff()
    {
        Home home;
        QProcess first;
        home.start(first);
        QVERIFY(waitFor(20, [&] { return QFile::exists(home.socket()); }));

        const UniqueFd peer = connectTo(home.socket());
        QVERIFY(peer.isValid());
        const QByteArray chunk(1024 * 1024, 'x');
        constexpr qint64 offered = 64 * 1024 * 1024;
        qint64 sent = 0;
        while (sent < offered) {
            const ssize_t written = ::send(peer.get(), chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
            if (written <= 0)
                break;
            sent += written;
        }
        // Sending stopped once the socket's own buffers (a few hundred KiB)
        // were full: the program read, and so buffered, no more than a little.
        QVERIFY2(sent < 8 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes taken in").arg(sent)));
        // Closed from the other end: the read ends or the peer is reset.
        char byte = 0;
        const ssize_t got = ::recv(peer.get(), &byte, 1, 0);
        QVERIFY2(got == 0 || (got < 0 && (errno == ECONNRESET || errno == EPIPE)), std::strerror(errno));
        QVERIFY(first.state() == QProcess::Running);

        QProcess second;
        home.start(second);
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second.exitCode(), 0);
        first.terminate();
        QVERIFY(finishes(first, 20000));
    }

    // Out of descriptors, the server stops listening and its socket file
    // goes; once the flood has been dropped it listens again, and a later
    // launch raises the program.
    void aServerStoppedByAFloodListensAgain()
    {
        Home home;
        QProcess first;
        first.setProcessEnvironment(home.environment());
        first.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -n 128 && exec \"$0\""),
                                           QStringLiteral(CORVANE_PROGRAM)});
        QVERIFY(first.waitForStarted());
        QVERIFY(waitFor(20, [&] { return QFile::exists(home.socket()); }));

        std::vector<UniqueFd> flood;
        while (flood.size() < 400) {
            UniqueFd peer = connectTo(home.socket());
            if (!peer.isValid())
                break;
            flood.push_back(std::move(peer));
        }
        QVERIFY2(waitFor(20, [&] { return !QFile::exists(home.socket()); }), "the flood did not stop the server");
        flood.clear();

        QVERIFY(waitFor(30, [&] { return QFile::exists(home.socket()); }));
        QProcess second;
        home.start(second);
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(finishes(first, 20000));
        QCOMPARE(first.exitCode(), 0);
    }

    // A first program that was killed leaves its lock and socket behind;
    // the next launch takes them over and runs.
    void aKilledFirstDoesNotBlockTheNext()
    {
        Home home;
        QProcess first;
        home.start(first);
        QVERIFY(waitFor(20, [&] { return QFile::exists(home.socket()); }));
        first.kill();
        QVERIFY(finishes(first, 20000));
        QVERIFY(QFile::exists(home.lock()));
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
        QVERIFY(waitFor(20, [&] { return QFile::exists(home.socket()); }));
        QProcess second;
        home.start(second);
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(finishes(first, 20000));
        QCOMPARE(first.exitCode(), 0);
        // The lock went with it: a new launch takes the folder.
        QVERIFY(takenLock(home.corvaneData()).held());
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
        Application application(folder.store(), {{profile.id, password}});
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
