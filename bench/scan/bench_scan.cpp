// How long a scan of the local folder takes against find printing the same
// attributes (size, modification time, inode, relative path) of every file of
// the same tree. The trees are generated in a temporary folder, each tool
// runs once unmeasured so that both see a warm cache, then both take turns.

#include "model/Errors.h"
#include "model/Scan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace corvane;

namespace {

// Times a folder scan and the find command over the same generated tree and prints the ratio of
// their median times. For each tree size, benchmark builds the files, then passes one root to scan
// through a Profile and to find as an argument. The timing helpers throw SystemError when a run
// goes wrong, so a bad sample never reaches the medians; main turns that into exit status 1. A
// missed target is only printed and leaves the exit status at 0.
constexpr int kRounds = 7;
// A tree is groups of 10 folders of 100 files: 1,000 files a group.
constexpr int kFoldersPerGroup = 10;
constexpr int kFilesPerFolder = 100;

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw SystemError(QStringLiteral("cannot write ") + path);
}

void buildTree(const QString &root, int files)
{
    // Integer division, so files must be a multiple of 1,000: 1,500 would build one group, and
    // timeScan, expecting 1,500 files, would throw.
    const int groups = files / (kFoldersPerGroup * kFilesPerFolder);
    for (int group = 0; group < groups; ++group) {
        for (int folder = 0; folder < kFoldersPerGroup; ++folder) {
            const QString path = root + QStringLiteral("/group-%1/folder-%2").arg(group, 3, 10, QLatin1Char('0')).arg(folder);
            if (!QDir().mkpath(path))
                throw SystemError(QStringLiteral("cannot create ") + path);
            for (int file = 0; file < kFilesPerFolder; ++file) {
                const QString name = QStringLiteral("/file-%1.%2").arg(file, 3, 10, QLatin1Char('0'))
                                         .arg(file % 3 == 0 ? QStringLiteral("html") : QStringLiteral("txt"));
                // Sizes cycle from 0 to 60 bytes: file 0 is empty, file 6 has 60 bytes, file 7 is
                // empty again.
                writeFile(path + name, QByteArray(file % 7 * 10, 'x'));
            }
        }
    }
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double timeScan(const Profile &profile, size_t expected)
{
    QElapsedTimer timer;
    timer.start();
    const Baseline baseline = scan(profile);
    // Read before the count is checked and before baseline is destroyed, so neither adds to the
    // figure.
    const double elapsed = seconds(timer);
    if (baseline.size() != expected)
        throw SystemError(QStringLiteral("the scan found %1 files, not %2").arg(baseline.size()).arg(expected));
    return elapsed;
}

// The figure includes starting the process and waiting for its exit. Standard output goes to the
// null device, while standard error stays readable for the failure message.
double timeFind(const QString &root)
{
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    find.start(QStringLiteral("/usr/bin/find"),
               {root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
                QStringLiteral("%s %T@ %i %P\\n")});
    // -1 turns off the default limit of 30 seconds.
    find.waitForFinished(-1);
    const double elapsed = seconds(timer);
    if (find.exitStatus() != QProcess::NormalExit || find.exitCode() != 0)
        throw SystemError(QStringLiteral("find failed: ") + QString::fromLocal8Bit(find.readAllStandardError()));
    return elapsed;
}

// Takes a copy, so sorting leaves the caller's samples in order. values must not be empty; seven
// samples give index 3, the fourth smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void benchmark(int files)
{
    QTemporaryDir tree;
    if (!tree.isValid())
        throw SystemError(QStringLiteral("cannot create a temporary folder"));
    const QString root = QFileInfo(tree.path()).canonicalFilePath();
    buildTree(root, files);

    Profile profile;
    profile.name = QStringLiteral("Benchmark");
    profile.localFolder = root;

    timeScan(profile, size_t(files));
    timeFind(root);
    std::vector<double> scans;
    std::vector<double> finds;
    // Taking turns spreads a slow change in machine load over both sides.
    for (int round = 0; round < kRounds; ++round) {
        scans.push_back(timeScan(profile, size_t(files)));
        finds.push_back(timeFind(root));
    }
    const double scanTime = median(scans);
    const double findTime = median(finds);
    const double ratio = scanTime / findTime;
    std::printf("%7d files: scan %8.1f ms, find %8.1f ms (medians of %d), ratio %.2fx (target at most 1.5x: %s)\n",
                files, scanTime * 1000, findTime * 1000, kRounds, ratio, ratio <= 1.5 ? "met" : "NOT met");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        for (const int files : {10'000, 100'000})
            benchmark(files);
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Benchmark failed: %s\n", qPrintable(debugDescription(error)));
        return 1;
    }
}
