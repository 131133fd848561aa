// What watching an idle folder costs: the CPU time (user + system) of one
// SyncWorker watching a folder of 10,000 and of 50,000 unchanged files for
// 30 seconds, against `find DIR -type f -printf '%s %T@ %i %P\n'` run over
// the same folder with the same 2-second pause after each run for the same
// 30 seconds. Prints the ratio of the two, and the process's resident
// memory while the worker watches the larger folder.
//
// The worker's baseline is a first scan of the folder, so its passes find
// nothing to upload and never contact the (unreachable) server.

#include "engine/BackgroundTask.h"
#include "engine/SyncWorker.h"
#include "model/Errors.h"
#include "model/Scan.h"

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

using namespace corvane;
using namespace std::chrono_literals;

namespace {

constexpr int kFilesPerFolder = 100;
constexpr auto kDuration = 30s;
constexpr auto kPassInterval = 2s;

double cpuSeconds(int who)
{
    rusage usage {};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// VmRSS of this process in KiB, from /proc/self/status.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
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

void runMainLoop(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

struct WorkerFigures {
    double cpu = 0;
    int passes = 0;
    int otherEvents = 0;
    long residentKiB = 0;
    long residentBeforeKiB = 0;
    double scanCpu = 0; // as many scans alone, back to back
};

WorkerFigures measureWorker(const Profile &profile)
{
    struct Seen {
        int passes = 0;
        int other = 0;
        std::atomic<bool> finished = false;
    };
    const auto seen = std::make_shared<Seen>();

    WorkerFigures figures;
    const Baseline baseline = scan(profile);
    figures.residentBeforeKiB = residentKiB();
    const auto control = std::make_shared<TransferControl>();
    const SyncWorker worker(profile, QStringLiteral("unused"), control, baseline, [seen](const WorkerEvent &event) {
        const auto *status = event.as<WorkerEvent::Status>();
        if (status && status->title == QLatin1String("Watching"))
            ++seen->passes;
        else
            ++seen->other;
    });

    const double before = cpuSeconds(RUSAGE_SELF);
    const BackgroundTask task = BackgroundTask::start([worker, seen](std::stop_token stop) {
        worker.run(stop);
        seen->finished = true;
    });
    runMainLoop(kDuration);
    figures.residentKiB = residentKiB();
    task.stop();
    control->cancel();
    while (!seen->finished)
        runMainLoop(10ms);
    figures.cpu = cpuSeconds(RUSAGE_SELF) - before;
    figures.passes = seen->passes;
    figures.otherEvents = seen->other;

    const double scansBefore = cpuSeconds(RUSAGE_SELF);
    for (int i = 0; i < figures.passes; ++i)
        scan(profile);
    figures.scanCpu = cpuSeconds(RUSAGE_SELF) - scansBefore;
    return figures;
}

struct FindFigures {
    double cpu = 0;
    int runs = 0;
};

FindFigures measureFind(const QString &root)
{
    FindFigures figures;
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer elapsed;
    elapsed.start();
    const auto total = std::chrono::duration_cast<std::chrono::milliseconds>(kDuration).count();
    while (elapsed.elapsed() < total) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("/usr/bin/find"),
                   {root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
                    QStringLiteral("%s %T@ %i %P\\n")});
        check(find.waitForFinished(-1) && find.exitCode() == 0, "find");
        ++figures.runs;
        const qint64 left = total - elapsed.elapsed();
        QThread::msleep(std::max<qint64>(0, std::min<qint64>(left, 2000)));
    }
    figures.cpu = cpuSeconds(RUSAGE_CHILDREN) - before;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::printf("Idle folder, %lld s each: one watch worker against find every %lld s\n",
                static_cast<long long>(kDuration.count()), static_cast<long long>(kPassInterval.count()));

    for (const int count : {10000, 50000}) {
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/corvane-bench-XXXXXX"));
        check(folder.isValid(), "temporary folder");
        char resolved[PATH_MAX];
        check(::realpath(QFile::encodeName(folder.path()).constData(), resolved) != nullptr, "realpath");
        const QString root = QFile::decodeName(resolved);
        populate(root, count);

        Profile profile;
        profile.name = QStringLiteral("Bench");
        profile.host = QStringLiteral("127.0.0.1");
        profile.port = 1; // never contacted: nothing changes
        profile.transport = TransferProtocol::ftp;
        profile.username = QStringLiteral("bench");
        profile.localFolder = root;

        try {
            const WorkerFigures worker = measureWorker(profile);
            const FindFigures find = measureFind(root);
            std::printf("%6d files: worker %.3f s CPU in %d passes (%d other events), find %.3f s CPU in %d runs, "
                        "ratio %.2fx\n",
                        count, worker.cpu, worker.passes, worker.otherEvents, find.cpu, find.runs,
                        find.cpu > 0 ? worker.cpu / find.cpu : 0.0);
            std::printf("%6d files: the scans alone %.3f s CPU for %d scans\n", count, worker.scanCpu, worker.passes);
            if (count == 50000)
                std::printf("%6d files: worker VmRSS %ld KiB while watching (%ld KiB before it started)\n", count,
                            worker.residentKiB, worker.residentBeforeKiB);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "bench failed: %s\n", qPrintable(localizedDescription(error)));
            return 1;
        }
        std::fflush(stdout);
    }
    return 0;
}
