// The idle cost of the main window. Five profiles (not the demo), each
// watching 10,000 unchanged files against the fixture, nothing changing:
// the process CPU time (user + system, every thread) of the application
// with its window open on the X display, against the same five profiles
// watched by a bare application model under a QCoreApplication, in
// alternating samples of 15 seconds (the bare model first in one round, the
// window in the next). Then the CPU time of the window while one profile
// works (its server check waits on a server that never answers, so its
// status symbol turns), as a share of one core, beside the same model
// without a window, alternating likewise.
//
// Each sample is a child process of this program ("--run MODE STORE
// SECONDS"), so the figures are the whole process's and nothing of the
// set-up counts.

#include "BenchFixture.h"
#include "BenchApp.h"
#include "BenchSupport.h"
#include "WatchedSites.h"

#include "app/process/Application.h"
#include "engine/AppModel.h"
#include "engine/StatusTexts.h"
#include "model/SavedState.h"
#include "model/StateStore.h"

#include <QApplication>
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
constexpr int kIdleRounds = 4;
constexpr int kIdleSeconds = 15;
constexpr int kWorkingRounds = 2;
constexpr int kWorkingSeconds = 10;

double processCpu()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

int runChild(const QString &mode, const QString &storeFolder, int seconds)
{
    const bool window = mode.startsWith(QLatin1String("window"));
    const bool working = mode.endsWith(QLatin1String("working"));
    bench::BenchApp app(StateStore(storeFolder), window ? bench::Shown::window : bench::Shown::bareModel);
    AppModel &model = app.model();

    const QString settled = working ? QString(statusTitles::checkingServer) : QStringLiteral("Watching");
    const bool ready = bench::spinUntil(90, [&] {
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
        bench::spin(3000); // the first passes after the check

    const double before = processCpu();
    bench::spin(seconds * 1000);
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

double measure(const QString &mode, const QString &store, int seconds)
{
    const bool display = mode.startsWith(QLatin1String("window"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), display ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--run"), mode, store, QString::number(seconds)});
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the " + mode.toStdString() + " run failed");
    bool ok = false;
    const double cpu = child.readAllStandardOutput().trimmed().toDouble(&ok);
    if (!ok)
        throw std::runtime_error("the " + mode.toStdString() + " run printed no figure");
    return cpu;
}

void printSample(const char *side, double cpu, int seconds)
{
    std::printf("  %-16s %7.2f s CPU (%.1f %% of a core)\n", side, cpu, 100 * cpu / seconds);
    std::fflush(stdout);
}

struct Sides {
    double bare = 0;
    double window = 0;
};

// The CPU time of both sides over rounds alternating samples, the bare
// model first in the even rounds, the window in the odd ones; prints each
// sample and the sums.
Sides alternate(const QString &bareMode, const QString &windowMode, const QString &store, int rounds, int seconds)
{
    Sides sum;
    for (int round = 0; round < rounds; ++round) {
        std::printf(" round %d\n", round + 1);
        for (int side = 0; side < 2; ++side) {
            const bool bareNow = (side == 0) == (round % 2 == 0);
            const double cpu = measure(bareNow ? bareMode : windowMode, store, seconds);
            printSample(bareNow ? "bare model" : "window open", cpu, seconds);
            (bareNow ? sum.bare : sum.window) += cpu;
        }
    }
    std::printf(" all rounds\n");
    printSample("bare model", sum.bare, rounds * seconds);
    printSample("window open", sum.window, rounds * seconds);
    return sum;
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
        bench::writeSiteFiles(local, kFiles);
        Profile profile = fixture->profile(QStringLiteral("/site/empty"), local);
        profile.name = QStringLiteral("Site %1").arg(i + 1);
        profiles.append(profile);
    }
    const QString idleStore = root.filePath(QStringLiteral("idle"));
    bench::writeWatchedStore(idleStore, profiles);

    std::printf("idle: %d profiles of %d files each, %d alternating samples of %d s per side\n", kProfiles, kFiles,
                kIdleRounds, kIdleSeconds);
    std::fflush(stdout);
    const Sides idle = alternate(QStringLiteral("headless"), QStringLiteral("window"), idleStore, kIdleRounds,
                                 kIdleSeconds);
    const double ratio = idle.window / idle.bare;
    std::printf("  ratio            %7.3fx (at most 1.1x: %s)\n", ratio, ratio <= 1.1 ? "met" : "NOT met");

    // One profile whose check waits on a server that never answers.
    SilentServer silent;
    Profile waiting = fixture->profile(QStringLiteral("/site"), root.filePath(QStringLiteral("site0")));
    waiting.port = silent.server.serverPort();
    const QString workingStore = root.filePath(QStringLiteral("working"));
    bench::writeWatchedStore(workingStore, {waiting});
    std::printf("working: one profile checking the server, its symbol turning, %d alternating samples of %d s per side\n",
                kWorkingRounds, kWorkingSeconds);
    std::fflush(stdout);
    alternate(QStringLiteral("headless-working"), QStringLiteral("window-working"), workingStore, kWorkingRounds,
              kWorkingSeconds);
    return ratio <= 1.1 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && std::strcmp(argv[1], "--run") == 0) {
        const QString mode = QString::fromLatin1(argv[2]);
        const int seconds = std::atoi(argv[4]);
        if (mode.startsWith(QLatin1String("window"))) {
            QApplication application(argc, argv);
            return runChild(mode, QFile::decodeName(argv[3]), seconds);
        }
        QCoreApplication application(argc, argv);
        return runChild(mode, QFile::decodeName(argv[3]), seconds);
    }
    return bench::benchmarkMain(argc, argv, benchmark);
}
