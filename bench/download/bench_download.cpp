// How much the initial download adds to the curl runs it must make: 10,000
// small server files in one folder, downloaded by FTPTransport::downloadTree
// into an empty local folder, against a shell loop that feeds curl the same
// download configuration texts. The loop runs in batches between the walk's
// own downloads (from its report callback, outside the walk's timing), so
// that a slow spell of the machine falls on both alike.
//
// Run through tests/fixture/with_fixture.sh --no-throttle.

#include "BenchFixture.h"
#include "BenchSupport.h"
#include "CurlLoop.h"

#include "model/Errors.h"
#include "transport/FTPTransport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr int kFiles = 10'000;
constexpr int kBatch = 500;

QString fileName(int i)
{
    return QStringLiteral("file-%1.txt").arg(i, 5, 10, QLatin1Char('0'));
}

QByteArray content(int i)
{
    return QByteArray("content of ") + fileName(i).toUtf8() + '\n';
}

// The configuration texts of the same downloads, "get-<i>", each into its
// own file in target.
void writeConfigurations(const FTPTransport &ftp, const QString &configs, const QString &target)
{
    for (int i = 0; i < kFiles; ++i) {
        const QString get = ftp.configuration(fileName(i), false,
                                              {{QStringLiteral("output"), target + QLatin1Char('/') + fileName(i)},
                                               {QStringLiteral("remote-time"), std::nullopt}});
        writeFile(configs + QStringLiteral("/get-") + QString::number(i), get.toUtf8());
    }
}

void checkCopies(const QString &folder)
{
    for (int i = 0; i < kFiles; ++i) {
        QFile file(folder + QLatin1Char('/') + fileName(i));
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != content(i))
            throw SystemError(QStringLiteral("no right copy of ") + fileName(i) + QStringLiteral(" in ") + folder);
    }
    if (QDir(folder).entryList(QDir::Files | QDir::Hidden).size() != kFiles)
        throw SystemError(QStringLiteral("the folder %1 holds other files too").arg(folder));
}

int benchmark()
{
    const std::optional<BenchFixture> fixture = BenchFixture::fromEnvironment();
    if (!fixture)
        return 2;
    QTemporaryDir local;
    QTemporaryDir loop;
    QTemporaryDir work;
    const QString localFolder = QFileInfo(local.path()).canonicalFilePath();
    const QString loopFolder = QFileInfo(loop.path()).canonicalFilePath();

    const QString served = fixture->site + QStringLiteral("/many");
    QDir().mkpath(served);
    for (int i = 0; i < kFiles; ++i)
        writeFile(served + QLatin1Char('/') + fileName(i), content(i));

    const FTPTransport ftp(fixture->profile(QStringLiteral("/site/many"), localFolder), fixture->password,
                           std::make_shared<TransferControl>());
    writeConfigurations(ftp, work.path(), loopFolder);

    int downloads = 0;
    int looped = 0;
    double inLoop = 0;
    double walkPaused = 0;
    int loopRuns = 0;
    const auto loopBatch = [&](int end) {
        const int sessionsBefore = fixture->sessionsSoFar();
        inLoop += runCurlLoop(work.path(), {QStringLiteral("get")}, looped, end);
        loopRuns += fixture->sessionsSoFar() - sessionsBefore;
        looped = end;
    };
    const FTPTransport::Report report = [&](const QString &line) {
        if (!line.startsWith(QStringLiteral("Downloading ")))
            return;
        if (downloads > 0 && downloads % kBatch == 0) {
            QElapsedTimer outside;
            outside.start();
            loopBatch(downloads);
            walkPaused += secondsSince(outside);
        }
        ++downloads;
    };
    int installed = 0;
    const int sessionsBefore = fixture->sessionsSoFar();
    QElapsedTimer timer;
    timer.start();
    ftp.downloadTree(QString(), 0, report, [&](const QString &, const Fingerprint &) { ++installed; });
    const double viaTransport = secondsSince(timer) - walkPaused;
    // The loop's batches ran inside the walk: their runs are not the walk's.
    const int walkRuns = fixture->sessionsSoFar() - sessionsBefore - loopRuns;
    loopBatch(kFiles);
    if (installed != kFiles || downloads != kFiles)
        throw SystemError(QStringLiteral("the walk installed %1 of %2 files").arg(installed).arg(kFiles));
    checkCopies(localFolder);
    checkCopies(loopFolder);

    const double ratio = viaTransport / inLoop;
    std::printf("initial download of %d small files in one folder, alternating in batches of %d\n", kFiles, kBatch);
    std::printf("FTPTransport::downloadTree: %.3f s (%.2f ms per file, %d curl runs)\n", viaTransport,
                viaTransport * 1000 / kFiles, walkRuns);
    std::printf("curl loop:                  %.3f s (%.2f ms per file, %d curl runs)\n", inLoop, inLoop * 1000 / kFiles,
                loopRuns);
    std::printf("ratio: %.3fx (target at most 1.15x: %s)\n", ratio, ratio <= 1.15 ? "met" : "NOT met");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    return benchmarkMain(argc, argv, benchmark);
}
