// How much the transport adds to the curl runs it must make: 200 small
// uploads, each followed by its server date, through FTPTransport, against a
// shell loop that feeds curl the same configuration texts. Both run against
// the same fixture in the same process run, in alternating rounds.
//
// Run through tests/fixture/with_fixture.sh --no-throttle.

#include "BenchFixture.h"
#include "BenchSupport.h"
#include "CurlLoop.h"

#include "model/Errors.h"
#include "model/Fingerprint.h"
#include "transport/FTPTransport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr int kUploads = 200;
// The two ways take turns in batches, so that a slow spell of the machine
// falls on both alike.
constexpr int kBatch = 20;

QString fileName(int i)
{
    return QStringLiteral("file-%1.txt").arg(i, 3, 10, QLatin1Char('0'));
}

QByteArray content(int i)
{
    return QByteArray("content of ") + fileName(i).toUtf8() + '\n';
}

// Both ways must have put every file on the server, under its own name.
void checkServerCopies(const BenchFixture &fixture, const QString &folder)
{
    const QString served = fixture.site + QLatin1Char('/') + folder;
    for (int i = 0; i < kUploads; ++i) {
        QFile file(served + QLatin1Char('/') + fileName(i));
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != content(i))
            throw SystemError(QStringLiteral("the server has no right copy of ") + folder + QLatin1Char('/') + fileName(i));
    }
    if (QDir(served).entryList(QDir::Files | QDir::Hidden).size() != kUploads)
        throw SystemError(QStringLiteral("the server folder %1 holds other files too").arg(folder));
}

// The transport's way: upload, then ask for the server date.
double transportBatch(const FTPTransport &ftp, const QString &folder, const QList<Fingerprint> &fingerprints,
                      int first)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = first; i < first + kBatch; ++i) {
        const QString path = folder + QLatin1Char('/') + fileName(i);
        ftp.upload(path, fingerprints[i]);
        ftp.modificationDate(path);
    }
    return secondsSince(timer);
}

// Writes the configuration texts the transport generates for the same two
// requests per file: "up-<i>" (upload of a prepared copy through a hidden
// name) and "date-<i>" (the header query).
void writeConfigurations(const FTPTransport &ftp, const QString &folder, const QString &configs)
{
    for (int i = 0; i < kUploads; ++i) {
        const QString copy = configs + QStringLiteral("/copy-") + QString::number(i);
        writeFile(copy, content(i));
        const QString temporary = QStringLiteral(".corvane-") + uuidText(QUuid::createUuid()) + QStringLiteral(".part");
        const QString upload = ftp.configuration(folder + QLatin1Char('/') + temporary, false,
                                                 {
                                                     {QStringLiteral("ftp-create-dirs"), std::nullopt},
                                                     {QStringLiteral("upload-file"), copy},
                                                     {QStringLiteral("quote"), QStringLiteral("-RNFR ") + temporary},
                                                     {QStringLiteral("quote"), QStringLiteral("-RNTO ") + fileName(i)},
                                                 });
        const QString head = ftp.configuration(folder + QLatin1Char('/') + fileName(i), false,
                                               {{QStringLiteral("head"), std::nullopt}});
        writeFile(configs + QStringLiteral("/up-") + QString::number(i), upload.toUtf8());
        writeFile(configs + QStringLiteral("/date-") + QString::number(i), head.toUtf8());
    }
}

// The same curl runs from a plain shell loop.
double shellBatch(const QString &configs, int first)
{
    return runCurlLoop(configs, {QStringLiteral("up"), QStringLiteral("date")}, first, first + kBatch);
}

int benchmark()
{
    const std::optional<BenchFixture> fixture = BenchFixture::fromEnvironment();
    if (!fixture)
        return 2;
    QTemporaryDir local;
    QTemporaryDir work;
    const QString localFolder = QFileInfo(local.path()).canonicalFilePath();

    const FTPTransport ftp(fixture->profile(QStringLiteral("/site"), localFolder), fixture->password,
                           std::make_shared<TransferControl>());

    const QString transportFolder = QStringLiteral("bench/transport");
    const QString shellFolder = QStringLiteral("bench/curl-loop");
    QDir().mkpath(localFolder + QLatin1Char('/') + transportFolder);
    QList<Fingerprint> fingerprints;
    for (int i = 0; i < kUploads; ++i) {
        const QString path = localFolder + QLatin1Char('/') + transportFolder + QLatin1Char('/') + fileName(i);
        writeFile(path, content(i));
        fingerprints += Fingerprint::read(path);
    }
    writeConfigurations(ftp, shellFolder, work.path());

    double viaTransport = 0;
    double viaShell = 0;
    int transportRuns = 0;
    int shellRuns = 0;
    for (int first = 0; first < kUploads; first += kBatch) {
        const int beforeTransport = fixture->sessionsSoFar();
        viaTransport += transportBatch(ftp, transportFolder, fingerprints, first);
        const int beforeShell = fixture->sessionsSoFar();
        viaShell += shellBatch(work.path(), first);
        transportRuns += beforeShell - beforeTransport;
        shellRuns += fixture->sessionsSoFar() - beforeShell;
    }
    checkServerCopies(*fixture, transportFolder);
    checkServerCopies(*fixture, shellFolder);

    const double ratio = viaTransport / viaShell;
    std::printf("%d uploads of small files, each followed by its server date, in batches of %d\n", kUploads, kBatch);
    std::printf("FTPTransport: %.3f s (%.1f ms per file, %d curl runs)\n", viaTransport,
                viaTransport * 1000 / kUploads, transportRuns);
    std::printf("curl loop:    %.3f s (%.1f ms per file, %d curl runs)\n", viaShell, viaShell * 1000 / kUploads,
                shellRuns);
    std::printf("ratio: %.3fx (target at most 1.15x: %s)\n", ratio, ratio <= 1.15 ? "met" : "NOT met");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    return benchmarkMain(argc, argv, benchmark);
}
