// What watching an idle folder costs.
//
// CPU: the CPU time (user + system) of one SyncWorker watching a folder of
// 10,000 and of 50,000 unchanged files, against
// `find DIR -type f -printf '%s %T@ %i %P\n'` run over the same folder with
// a 2-second pause after each run. The two sides take turns in several
// samples of the same length (worker first in one round, find first in the
// next), so that a busy spell of the machine falls on both alike; the ratio
// is that of the sums.
//
// Memory: the resident memory (VmRSS, the highest of samples taken every
// 100 ms while the worker watches) of a process that holds the state as the
// application does (the baseline from a first scan in its SavedState, the
// worker made from a copy of it) with 10,000, 100,000 and 300,000 files,
// beyond what the same process used before the first scan. Each size is
// measured in a fresh process (this program run with --memory N), so that
// what one size freed does not hide what the next one needs. Then the same
// with the state saved to disk by this program and loaded in the fresh
// process as a relaunch of the application loads it (--memory-loaded N
// STORE: beyond what the process used before loading).
//
// The worker's baseline is a first scan of the folder, so its passes find
// nothing to upload and never contact the (unreachable) server.

#include "BenchSupport.h"

#include "engine/BackgroundTask.h"
#include "engine/FreeMemory.h"
#include "engine/SyncWorker.h"
#include "model/Errors.h"
#include "model/SavedState.h"
#include "model/Scan.h"
#include "model/StateStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

constexpr int kFilesPerFolder = 100;
constexpr auto kSample = 10s;
constexpr int kRounds = 4;
constexpr auto kMemoryWatch = 10s;
constexpr double kCpuTarget = 1.5;
constexpr double kMemoryTargetKiB = 0.35;

double cpuSeconds(int who)
{
    rusage usage {};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void check(bool ok, const char *what)
{
    if (!ok) {
        std::perror(what);
        std::exit(1);
    }
}

// count small files in folders of kFilesPerFolder below root.
void populate(const QString &root, int count)
{
    const QByteArray base = QFile::encodeName(root);
    for (int folder = 0; folder * kFilesPerFolder < count; ++folder) {
        const QByteArray dir = base + "/d" + QByteArray::number(folder);
        check(::mkdir(dir.constData(), 0755) == 0, "mkdir");
        for (int i = folder * kFilesPerFolder; i < std::min(count, (folder + 1) * kFilesPerFolder); ++i) {
            const QByteArray path = dir + "/file-" + QByteArray::number(i) + ".html";
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            check(fd >= 0, "open");
            const QByteArray content = "<p>page " + QByteArray::number(i) + "</p>\n";
            check(::write(fd, content.constData(), size_t(content.size())) == content.size(), "write");
            ::close(fd);
        }
    }
}

// A populated folder of count files and the profile that watches it.
struct WatchedFolder {
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/corvane-bench-XXXXXX")};
    Profile profile;

    explicit WatchedFolder(int count)
    {
        check(folder.isValid(), "temporary folder");
        char resolved[PATH_MAX];
        check(::realpath(QFile::encodeName(folder.path()).constData(), resolved) != nullptr, "realpath");
        const QString root = QFile::decodeName(resolved);
        populate(root, count);
        profile.name = QStringLiteral("Bench");
        profile.host = QStringLiteral("127.0.0.1");
        profile.port = 1; // never contacted: nothing changes
        profile.transport = TransferProtocol::ftp;
        profile.username = QStringLiteral("bench");
        profile.localFolder = root;
    }
};

// Runs the main loop for duration, calling tick every 100 ms.
void runMainLoop(std::chrono::milliseconds duration, const std::function<void()> &tick = {})
{
    QEventLoop loop;
    QTimer ticks;
    if (tick) {
        QObject::connect(&ticks, &QTimer::timeout, tick);
        ticks.start(100);
    }
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

struct WorkerSample {
    double cpu = 0;
    int passes = 0;
    int otherEvents = 0;
};

// One worker made from baseline, watching for duration, then stopped.
WorkerSample watch(const Profile &profile, const Baseline &baseline, std::chrono::milliseconds duration,
                   const std::function<void()> &tick = {})
{
    struct Seen {
        int passes = 0;
        int other = 0;
        std::atomic<bool> finished = false;
    };
    const auto seen = std::make_shared<Seen>();
    const double before = cpuSeconds(RUSAGE_SELF);
    const auto control = std::make_shared<TransferControl>();
    {
        const SyncWorker worker(profile, QStringLiteral("unused"), control, baseline, [seen](const WorkerEvent &event) {
            const auto *status = event.as<WorkerEvent::Status>();
            if (status && status->title == QLatin1String("Watching"))
                ++seen->passes;
            else
                ++seen->other;
        });
        const BackgroundTask task = BackgroundTask::start([worker, seen](std::stop_token stop) {
            worker.run(stop);
            seen->finished = true;
        });
        runMainLoop(duration, tick);
        task.stop();
        control->cancel();
        while (!seen->finished)
            runMainLoop(10ms);
    }
    return {cpuSeconds(RUSAGE_SELF) - before, seen->passes, seen->other};
}

struct FindSample {
    double cpu = 0;
    int runs = 0;
};

FindSample findLoop(const QString &root, std::chrono::milliseconds duration)
{
    FindSample sample;
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 total = duration.count();
    while (elapsed.elapsed() < total) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("/usr/bin/find"),
                   {root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
                    QStringLiteral("%s %T@ %i %P\\n")});
        check(find.waitForFinished(-1) && find.exitCode() == 0, "find");
        ++sample.runs;
        const qint64 left = total - elapsed.elapsed();
        QThread::msleep(std::max<qint64>(0, std::min<qint64>(left, 2000)));
    }
    sample.cpu = cpuSeconds(RUSAGE_CHILDREN) - before;
    return sample;
}

bool compareCpu(int count)
{
    const WatchedFolder watched(count);
    const Baseline baseline = scan(watched.profile);
    const auto sample = std::chrono::duration_cast<std::chrono::milliseconds>(kSample);

    WorkerSample worker;
    FindSample find;
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        WorkerSample w;
        FindSample f;
        if (round % 2 == 0) {
            w = watch(watched.profile, baseline, sample);
            f = findLoop(watched.profile.localFolder, sample);
        } else {
            f = findLoop(watched.profile.localFolder, sample);
            w = watch(watched.profile, baseline, sample);
        }
        worker.cpu += w.cpu;
        worker.passes += w.passes;
        worker.otherEvents += w.otherEvents;
        find.cpu += f.cpu;
        find.runs += f.runs;
        ratios.push_back(f.cpu > 0 ? w.cpu / f.cpu : 0.0);
    }

    const double scansBefore = cpuSeconds(RUSAGE_SELF);
    for (int i = 0; i < worker.passes; ++i)
        scan(watched.profile);
    const double scanCpu = cpuSeconds(RUSAGE_SELF) - scansBefore;

    const double ratio = find.cpu > 0 ? worker.cpu / find.cpu : 0.0;
    QStringList each;
    for (const double r : ratios)
        each.append(QString::number(r, 'f', 2));
    std::printf("%6d files: worker %.3f s CPU in %d passes (%d other events), find %.3f s CPU in %d runs, "
                "ratio %.2fx (samples %s; target at most %.1fx: %s)\n",
                count, worker.cpu, worker.passes, worker.otherEvents, find.cpu, find.runs, ratio,
                qPrintable(each.join(QStringLiteral(", "))), kCpuTarget, ratio <= kCpuTarget ? "met" : "NOT met");
    std::printf("%6d files: the scans alone %.3f s CPU for %d scans\n", count, scanCpu, worker.passes);
    std::fflush(stdout);
    return worker.otherEvents == 0;
}

// The body of a --memory run: prints one line of figures.
int measureMemory(int count)
{
    const WatchedFolder watched(count);
    const long base = bench::residentKiB();
    SavedState state;
    state.profiles.append(watched.profile);
    const QString id = uuidText(watched.profile.id);
    state.baselines.insert(id, scan(watched.profile));
    long highest = bench::residentKiB();
    const WorkerSample sample = watch(watched.profile, state.baselines.value(id),
                                      std::chrono::duration_cast<std::chrono::milliseconds>(kMemoryWatch),
                                      [&] { highest = std::max(highest, bench::residentKiB()); });
    const double perFile = double(highest - base) / count;
    std::printf("%6d files: VmRSS %ld KiB while watching, %ld KiB before the first scan: %.3f KiB per file "
                "(%d passes; target at most %.2f KiB: %s)\n",
                count, highest, base, perFile, sample.passes, kMemoryTargetKiB,
                perFile <= kMemoryTargetKiB ? "met" : "NOT met");
    std::fflush(stdout);
    return sample.otherEvents == 0 && sample.passes > 0 ? 0 : 1;
}

// The body of a --memory-loaded run: the state of a first scan of the same
// folder saved in store by the parent, loaded here as the application model
// loads it, with the same use of the allocator.
int measureLoadedMemory(int count, const QString &storeFolder)
{
    returnLargeBlocksWhenFreed();
    const long base = bench::residentKiB();
    const StateStore store(storeFolder);
    const SavedState state = store.load();
    returnFreeMemory();
    if (state.profiles.size() != 1)
        return 1;
    const Profile &profile = state.profiles.first();
    long highest = bench::residentKiB();
    const WorkerSample sample = watch(profile, state.baselines.value(uuidText(profile.id)),
                                      std::chrono::duration_cast<std::chrono::milliseconds>(kMemoryWatch),
                                      [&] { highest = std::max(highest, bench::residentKiB()); });
    const double perFile = double(highest - base) / count;
    std::printf("%6d files: VmRSS %ld KiB while watching, %ld KiB before loading: %.3f KiB per file "
                "(%d passes; target at most %.2f KiB: %s)\n",
                count, highest, base, perFile, sample.passes, kMemoryTargetKiB,
                perFile <= kMemoryTargetKiB ? "met" : "NOT met");
    std::fflush(stdout);
    return sample.otherEvents == 0 && sample.passes > 0 ? 0 : 1;
}

// Runs this program with arguments in a fresh process, its output passed on.
bool runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    try {
        const QStringList arguments = application.arguments();
        if (arguments.size() == 3 && arguments[1] == QLatin1String("--memory"))
            return measureMemory(arguments[2].toInt());
        if (arguments.size() == 4 && arguments[1] == QLatin1String("--memory-loaded"))
            return measureLoadedMemory(arguments[2].toInt(), arguments[3]);

        std::printf("Idle folder: one watch worker against find every 2 s, %d alternating samples of %lld s each\n",
                    kRounds, static_cast<long long>(kSample.count()));
        bool quiet = true;
        for (const int count : {10'000, 50'000})
            quiet = compareCpu(count) && quiet;

        std::printf("Resident memory while watching, each size in a fresh process\n");
        std::fflush(stdout);
        int status = quiet ? 0 : 1;
        for (const int count : {10'000, 100'000, 300'000}) {
            if (!runChild({QStringLiteral("--memory"), QString::number(count)}))
                status = 1;
        }

        std::printf("Resident memory while watching a state loaded from disk, each size in a fresh process\n");
        std::fflush(stdout);
        for (const int count : {10'000, 100'000, 300'000}) {
            const WatchedFolder watched(count);
            const QTemporaryDir store;
            SavedState state;
            state.profiles.append(watched.profile);
            state.baselines.insert(uuidText(watched.profile.id), scan(watched.profile));
            StateStore(store.path()).save(state);
            if (!runChild({QStringLiteral("--memory-loaded"), QString::number(count), store.path()}))
                status = 1;
        }
        return status;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench failed: %s\n", qPrintable(localizedDescription(error)));
        return 1;
    }
}
