// The idle cost of the main window. Five profiles (not the demo), each
// watching 10,000 unchanged files against the fixture, nothing changing:
// the process CPU time (user + system, every thread) over 60 seconds of the
// application with its window open on the X display, against the same five
// profiles watched by a bare application model under a QCoreApplication.
// Then the CPU time of the window while one profile works (its server check
// waits on a server that never answers, so its status symbol turns), as a
// share of one core, beside the same model without a window.
//
// Each run is a child process of this program ("--run MODE STORE"), so the
// figures are the whole process's and nothing of the set-up counts.

#include "BenchFixture.h"
#include "BenchSupport.h"

#include "app/Application.h"
#include "engine/AppModel.h"
#include "engine/StatusTexts.h"
#include "model/SavedState.h"
#include "model/Scan.h"
#include "model/StateStore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>

using namespace corvane;

namespace {

constexpr int kProfiles = 5;
constexpr int kFiles = 10000;
constexpr int kIdleSeconds = 60;
constexpr int kWorkingSeconds = 20;

double processCpu()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(int seconds, const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        spin(50);
    }
    return true;
}

// --- The child: one measured run -------------------------------------------

// Accepts connections and never answers: a server check there keeps
// "Checking server" until curl gives up after 30 quiet seconds.
struct SilentServer {
    QTcpServer server;
    SilentServer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                socket->setParent(&server);
        });
    }
};

int runChild(const QString &mode, const QString &storeFolder)
{
    const bool window = mode.startsWith(QLatin1String("window"));
    const bool working = mode.endsWith(QLatin1String("working"));
    const StateStore store(storeFolder);
    QMap<QUuid, QString> passwords;
    for (const Profile &profile : store.load().profiles)
        passwords.insert(profile.id, qEnvironmentVariable("FTP_FIXTURE_PASSWORD"));

    std::unique_ptr<Application> application;
    std::unique_ptr<AppModel> bare;
    if (window) {
        application = std::make_unique<Application>(false, store, passwords);
        application->window().showAndRaise();
    } else {
        bare = std::make_unique<AppModel>(false, store, passwords);
    }
    AppModel &model = application ? application->model() : *bare;

    const QString settled = working ? QString(statusTitles::checkingServer) : QStringLiteral("Watching");
    const bool ready = spinUntil(90, [&] {
        for (const Profile &profile : model.profiles()) {
            if (model.status(profile.id).title != settled)
                return false;
        }
        return true;
    });
    if (!ready) {
        std::fprintf(stderr, "bench_shell: the profiles did not reach \"%s\"\n", qPrintable(settled));
        return 1;
    }
    if (!working)
        spin(3000); // the first passes after the check

    const int seconds = working ? kWorkingSeconds : kIdleSeconds;
    const double before = processCpu();
    spin(seconds * 1000);
    const double cpu = processCpu() - before;
    for (const Profile &profile : model.profiles()) {
        if (model.status(profile.id).title != settled) {
            std::fprintf(stderr, "bench_shell: a profile left \"%s\" while measured\n", qPrintable(settled));
            return 1;
        }
    }
    std::printf("%.3f\n", cpu);
    std::fflush(stdout);
    model.shutdown();
    std::_Exit(0);
}

// --- The parent: set-up and figures ------------------------------------------

void writeFiles(const QString &root)
{
    for (int i = 0; i < kFiles; ++i) {
        const QString folder = root + QStringLiteral("/part%1").arg(i / 100, 3, 10, QLatin1Char('0'));
        if (i % 100 == 0)
            QDir().mkpath(folder);
        bench::writeFile(folder + QStringLiteral("/page-%1.html").arg(i), "<p>page " + QByteArray::number(i) + "</p>\n");
    }
}

// A store of enabled profiles whose baselines match their folders, so that
// their workers find nothing to upload.
void writeStore(const QString &folder, const QList<Profile> &profiles)
{
    SavedState state;
    for (Profile profile : profiles) {
        profile.enabled = true;
        state.profiles.append(profile);
        state.baselines.insert(uuidText(profile.id), scan(profile));
    }
    StateStore(folder).save(state);
}

double measure(const QString &mode, const QString &store, bool display)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), display ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), mode, store});
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the " + mode.toStdString() + " run failed");
    bool ok = false;
    const double cpu = child.readAllStandardOutput().trimmed().toDouble(&ok);
    if (!ok)
        throw std::runtime_error("the " + mode.toStdString() + " run printed no figure");
    return cpu;
}

int benchmark()
{
    const std::optional<bench::BenchFixture> fixture = bench::BenchFixture::fromEnvironment();
    if (!fixture)
        return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("bench_shell: needs an X display (bench/run.sh starts one)\n", stderr);
        return 1;
    }
    QTemporaryDir root;
    QList<Profile> profiles;
    for (int i = 0; i < kProfiles; ++i) {
        const QString local = root.filePath(QStringLiteral("site%1").arg(i));
        writeFiles(local);
        Profile profile = fixture->profile(QStringLiteral("/site/empty"), local);
        profile.name = QStringLiteral("Site %1").arg(i + 1);
        profiles.append(profile);
    }
    const QString idleStore = root.filePath(QStringLiteral("idle"));
    writeStore(idleStore, profiles);

    std::printf("idle: %d profiles of %d files each, %d s\n", kProfiles, kFiles, kIdleSeconds);
    std::fflush(stdout);
    const double headless = measure(QStringLiteral("headless"), idleStore, false);
    const double window = measure(QStringLiteral("window"), idleStore, true);
    std::printf("  bare model       %7.2f s CPU (%.1f %% of a core)\n", headless, 100 * headless / kIdleSeconds);
    std::printf("  window open      %7.2f s CPU (%.1f %% of a core)\n", window, 100 * window / kIdleSeconds);
    std::printf("  ratio            %7.3fx (at most 1.1x)\n", window / headless);

    // One profile whose check waits on a server that never answers.
    SilentServer silent;
    Profile waiting = fixture->profile(QStringLiteral("/site"), root.filePath(QStringLiteral("site0")));
    waiting.port = silent.server.serverPort();
    const QString workingStore = root.filePath(QStringLiteral("working"));
    writeStore(workingStore, {waiting});
    std::printf("working: one profile checking the server, its symbol turning, %d s\n", kWorkingSeconds);
    const double bareWorking = measure(QStringLiteral("headless-working"), workingStore, false);
    const double windowWorking = measure(QStringLiteral("window-working"), workingStore, true);
    std::printf("  bare model       %7.2f s CPU (%.1f %% of a core)\n", bareWorking,
                100 * bareWorking / kWorkingSeconds);
    std::printf("  window open      %7.2f s CPU (%.1f %% of a core)\n", windowWorking,
                100 * windowWorking / kWorkingSeconds);
    return window / headless <= 1.1 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0) {
        const QString mode = QString::fromLatin1(argv[2]);
        if (mode.startsWith(QLatin1String("window"))) {
            QApplication application(argc, argv);
            return runChild(mode, QFile::decodeName(argv[3]));
        }
        QCoreApplication application(argc, argv);
        return runChild(mode, QFile::decodeName(argv[3]));
    }
    return bench::benchmarkMain(argc, argv, benchmark);
}
