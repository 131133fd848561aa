// How much the server comparison adds to the curl runs it must make: a tree
// of 100 folders of 10 files, already in sync, checked by
// FTPTransport::newerRemoteFiles, against a shell loop that feeds curl the
// same configuration texts: one MLSD and one LIST per folder, and one date
// query per file whose MLSD line carried no date. Both run against the same
// fixture in the same process run, in alternating rounds.
//
// Run through tests/fixture/with_fixture.sh --no-throttle.

#include "BenchFixture.h"
#include "BenchSupport.h"
#include "CurlLoop.h"

#include "model/Errors.h"
#include "model/Scan.h"
#include "transport/FTPTransport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 10;
constexpr int kRounds = 3;
// Seconds since the epoch, a whole number, so the cast to time_t in writeDatedFile loses nothing.
constexpr double kDate = 1'700'000'000;

// Padded to three digits: 7 gives "folder-007". The server tree, the local tree and the
// configuration texts all take their names from here, so they must keep agreeing.
QString folderName(int i)
{
    return QStringLiteral("folder-%1").arg(i, 3, 10, QLatin1Char('0'));
}

void writeDatedFile(const QString &path, const QByteArray &content)
{
    writeFile(path, content);
    // The date is set after the content, because writing the file would move its modification time
    // to now. Both access and modification time get zero nanoseconds, so no fraction of a second
    // can differ between the copies.
    const struct timespec times[2] = {{time_t(kDate), 0}, {time_t(kDate), 0}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        throw SystemError(QStringLiteral("cannot date ") + path);
}

// The same tree in both places, every file with the same date.
void buildTree(const QString &serverFolder, const QString &localFolder)
{
    for (int folder = 0; folder < kFolders; ++folder) {
        for (const QString &root : {serverFolder, localFolder}) {
            const QString path = root + QLatin1Char('/') + folderName(folder);
            QDir().mkpath(path);
            // The number depends only on folder and file, so both copies have equal bytes: folder
            // 12, file 3 gives "content 123" in either place.
            for (int file = 0; file < kFilesPerFolder; ++file)
                writeDatedFile(path + QStringLiteral("/file-%1.txt").arg(file),
                               QByteArray("content ") + QByteArray::number(folder * kFilesPerFolder + file));
        }
    }
}

// The configuration texts of every curl run the comparison must make.
QStringList bareRuns(const FTPTransport &ftp)
{
    QStringList configurations;
    // The empty name stands for the root of the tree, which is listed as well: 101 folders, so 202
    // listing runs before any date query.
    QStringList folders{QString()};
    for (int folder = 0; folder < kFolders; ++folder)
        folders.append(folderName(folder));
    for (const QString &folder : folders) {
        configurations.append(ftp.configuration(folder, true, {{QStringLiteral("request"), QStringLiteral("MLSD")}}));
        configurations.append(ftp.configuration(folder, true));
        // buildTree puts only folders directly in the root, so there is no file there to ask a
        // date for.
        if (folder.isEmpty())
            continue;
        // This listing takes place during set-up, before the first round is timed or its sessions
        // counted. With no dates in the listings, all 1,000 files would add a query, making 1,202
        // runs.
        for (const RemoteEntry &entry : ftp.list(folder)) {
            if (!entry.directory && !entry.modified)
                configurations.append(ftp.configuration(folder + QLatin1Char('/') + entry.name, false,
                                                        {{QStringLiteral("head"), std::nullopt}}));
        }
    }
    return configurations;
}

double shellRound(const QStringList &configurations, const QString &work)
{
    // The texts are written out before the loop is started, and only the loop's own result is
    // returned. Each round overwrites the same run-0, run-1 and so on.
    for (qsizetype i = 0; i < configurations.size(); ++i)
        writeFile(work + QStringLiteral("/run-") + QString::number(i), configurations[i].toUtf8());
    return runCurlLoop(work, {QStringLiteral("run")}, 0, configurations.size());
}

int benchmark()
{
    const std::optional<BenchFixture> fixture = BenchFixture::fromEnvironment();
    if (!fixture)
        return 2;
    QTemporaryDir local;
    QTemporaryDir work;
    const QString localFolder = QFileInfo(local.path()).canonicalFilePath();
    buildTree(fixture->site + QStringLiteral("/bench-compare"), localFolder);

    const Profile profile = fixture->profile(QStringLiteral("/site/bench-compare"), localFolder);
    const FTPTransport ftp(profile, fixture->password, std::make_shared<TransferControl>());
    // Scanned once the tree is complete, so that the baseline covers every file; all rounds then
    // compare against this same baseline.
    const Baseline baseline = scan(profile);
    const QStringList configurations = bareRuns(ftp);

    std::printf("server check of %d folders x %d files in sync; the bare runs: %lld curl runs\n", kFolders,
                kFilesPerFolder, static_cast<long long>(configurations.size()));
    double transportTotal = 0;
    double shellTotal = 0;
    for (int round = 1; round <= kRounds; ++round) {
        // Read before the timer starts, and again only after the time is taken, so that counting
        // sessions adds nothing to the measured figure.
        const int sessionsBefore = fixture->sessionsSoFar();
        QElapsedTimer timer;
        timer.start();
        const QList<RemoteChange> changes = ftp.newerRemoteFiles(baseline, {}, [](const QString &) {});
        const double viaTransport = secondsSince(timer);
        const int runs = fixture->sessionsSoFar() - sessionsBefore;
        // A reported change means the check did other work than the in-sync case being measured,
        // so the benchmark stops instead of printing a figure.
        if (!changes.isEmpty())
            throw SystemError(QStringLiteral("the tree is not in sync"));

        // A different number of runs is only noted: the round still enters the totals.
        if (runs != configurations.size())
            std::printf("note: newerRemoteFiles made %d curl runs, the bare loop makes %lld\n", runs,
                        static_cast<long long>(configurations.size()));

        // Runs after the sessions were counted, so the loop's own runs stay out of that figure;
        // the next round reads a fresh starting count.
        const double viaShell = shellRound(configurations, work.path());
        transportTotal += viaTransport;
        shellTotal += viaShell;
        std::printf("round %d: newerRemoteFiles %.3f s with %d curl runs, curl loop %.3f s, ratio %.3f\n", round,
                    viaTransport, runs, viaShell, viaTransport / viaShell);
    }
    // The ratio of the sums, so longer rounds weigh more: 2, 2 and 5 s against 2, 2 and 4 s give 9
    // / 8 = 1.125, where the mean of the three ratios would be 1.083.
    const double ratio = transportTotal / shellTotal;
    std::printf("over %d rounds: newerRemoteFiles %.3f s, curl loop %.3f s, ratio %.3fx (target at most 1.15x: %s)\n",
                kRounds, transportTotal, shellTotal, ratio, ratio <= 1.15 ? "met" : "NOT met");
    // The exit code does not depend on the target; whether it was met shows only in the printed
    // line.
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    return benchmarkMain(argc, argv, benchmark);
}
