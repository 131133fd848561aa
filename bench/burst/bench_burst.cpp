// A burst of uploads with the window open. One profile watching 10 files on
// the fixture; 2,000 new files appear in its local folder at once. The time
// from their writing until the model has applied every upload, for the
// application with its main window shown on the X display and the activity
// card on screen, against the same burst through a bare application model
// under a QCoreApplication, in alternating samples (window first in one
// round, the bare model first in the next). The worker waits for the main
// thread to take each of its reports, so whatever the main thread spends on
// them adds onto every upload: beside the wall time, the main thread's own
// CPU time per upload.
//
// Each sample is a child process of this program ("--run MODE STORE"), with
// its own local folder, server folder and state, so that nothing of the
// set-up counts and no sample finds another's files.

#include "BenchFixture.h"
#include "BenchApp.h"
#include "BenchSupport.h"
#include "WatchedSites.h"

#include "app/detail/ActivityCard.h"
#include "app/process/Application.h"
#include "app/window/MainWindow.h"
#include "app/detail/ProfileDetail.h"
#include "engine/AppModel.h"
#include "model/SavedState.h"
#include "model/Scan.h"
#include "model/StateStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

using namespace corvane;

namespace {

constexpr int kWatched = 10;
constexpr int kBurst = 2000;
constexpr int kRounds = 2;
constexpr double kTarget = 1.10;

QString fileName(const char *prefix, int i)
{
    return QStringLiteral("%1-%2.html").arg(QLatin1String(prefix)).arg(i, 4, 10, QLatin1Char('0'));
}

double threadCpu()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// --- The child: one sample ---------------------------------------------------

int runChild(const QString &mode, const QString &storeFolder)
{
    const bool window = mode == QLatin1String("window");
    bench::BenchApp app(StateStore(storeFolder), window ? bench::Shown::window : bench::Shown::bareModel);
    AppModel &model = app.model();
    Application *const application = app.application();
    const Profile profile = model.profiles().first();

    if (!bench::spinUntil(90, [&] { return model.status(profile.id).title == QLatin1String("Watching"); })) {
        std::fputs("bench_burst: the profile did not reach \"Watching\"\n", stderr);
        return 1;
    }
    if (application) {
        const QWidget *list = application->window().detail()->activityCard()->list();
        if (!bench::spinUntil(10, [&] { return list->isVisible() && !list->visibleRegion().isEmpty(); })) {
            std::fputs("bench_burst: the activity card is not on screen\n", stderr);
            return 1;
        }
    }

    const double cpuBefore = threadCpu();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kBurst; ++i)
        bench::writeFile(profile.localFolder + QLatin1Char('/') + fileName("burst", i),
                         "<p>burst " + QByteArray::number(i) + "</p>\n");
    if (!bench::spinUntil(900, [&] { return model.status(profile.id).uploaded >= kBurst; })) {
        std::fputs("bench_burst: the burst was not uploaded in 15 minutes\n", stderr);
        return 1;
    }
    const double wall = bench::secondsSince(timer);
    const double cpu = threadCpu() - cpuBefore;
    if (model.status(profile.id).uploaded != kBurst) {
        std::fputs("bench_burst: more uploads than new files\n", stderr);
        return 1;
    }
    std::printf("%.3f %.3f\n", wall, cpu);
    std::fflush(stdout);
    model.shutdown();
    std::_Exit(0);
}

// --- The parent: set-up and figures ------------------------------------------

struct Sample {
    double wall = 0;
    double cpu = 0; // the main thread's
};

// A store of one enabled profile watching kWatched files, its baseline
// matching its folder, syncing with an empty server folder of its own.
QString prepare(const bench::BenchFixture &fixture, const QString &root, int sample)
{
    const QString name = QStringLiteral("burst%1").arg(sample);
    const QString local = root + QLatin1Char('/') + name;
    QDir().mkpath(local);
    for (int i = 0; i < kWatched; ++i)
        bench::writeFile(local + QLatin1Char('/') + fileName("page", i), "<p>page " + QByteArray::number(i) + "</p>\n");
    QDir().mkpath(fixture.site + QLatin1Char('/') + name);

    Profile profile = fixture.profile(QStringLiteral("/site/") + name, local);
    profile.name = QStringLiteral("Burst");
    profile.enabled = true;
    SavedState state;
    state.profiles.append(profile);
    state.baselines.insert(uuidText(profile.id), scan(profile));
    const QString store = root + QStringLiteral("/store-") + name;
    StateStore(store).save(state);
    return store;
}

Sample measure(const QString &mode, const QString &store)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       mode == QLatin1String("window") ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), mode, store});
    if (!child.waitForFinished(1000 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the " + mode.toStdString() + " sample failed");
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    bool wallOk = false;
    bool cpuOk = false;
    Sample sample;
    if (figures.size() == 2) {
        sample.wall = figures.at(0).toDouble(&wallOk);
        sample.cpu = figures.at(1).toDouble(&cpuOk);
    }
    if (!wallOk || !cpuOk)
        throw std::runtime_error("the " + mode.toStdString() + " sample printed no figures");
    return sample;
}

void print(const char *side, const Sample &sample)
{
    std::printf("  %-8s %7.2f s (%5.1f ms per upload), main thread %6.2f s CPU (%5.2f ms per upload)\n", side,
                sample.wall, sample.wall * 1000 / kBurst, sample.cpu, sample.cpu * 1000 / kBurst);
    std::fflush(stdout);
}

int benchmark()
{
    const std::optional<bench::BenchFixture> fixture = bench::BenchFixture::fromEnvironment();
    if (!fixture)
        return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("bench_burst: needs an X display (bench/run.sh starts one)\n", stderr);
        return 1;
    }
    QTemporaryDir root;
    std::printf("burst: %d new files in a profile watching %d, %d alternating samples per side\n", kBurst, kWatched,
                kRounds);
    std::fflush(stdout);
    Sample window;
    Sample headless;
    int made = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::printf("round %d\n", round + 1);
        for (int side = 0; side < 2; ++side) {
            const bool windowNow = (side == 0) == (round % 2 == 0);
            const Sample sample = measure(windowNow ? QStringLiteral("window") : QStringLiteral("headless"),
                                          prepare(*fixture, root.path(), made++));
            print(windowNow ? "window" : "bare", sample);
            Sample &total = windowNow ? window : headless;
            total.wall += sample.wall;
            total.cpu += sample.cpu;
        }
    }
    const int uploads = kBurst * kRounds;
    const double ratio = window.wall / headless.wall;
    const double perUpload = window.cpu * 1000 / uploads;
    std::printf("window open: %.2f ms per upload, main thread %.2f ms CPU per upload (target at most 5 ms: %s)\n",
                window.wall * 1000 / uploads, perUpload, perUpload <= 5 ? "met" : "NOT met");
    std::printf("bare model:  %.2f ms per upload, main thread %.2f ms CPU per upload\n",
                headless.wall * 1000 / uploads, headless.cpu * 1000 / uploads);
    std::printf("ratio: %.3fx (target at most %.2fx: %s)\n", ratio, kTarget, ratio <= kTarget ? "met" : "NOT met");
    return ratio <= kTarget && perUpload <= 5 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0) {
        const QString mode = QString::fromLatin1(argv[2]);
        if (mode == QLatin1String("window")) {
            QApplication application(argc, argv);
            return runChild(mode, QFile::decodeName(argv[3]));
        }
        QCoreApplication application(argc, argv);
        return runChild(mode, QFile::decodeName(argv[3]));
    }
    return bench::benchmarkMain(argc, argv, benchmark);
}
