/*
 * Takes the fixture's port, login and paths from the environment, and derives from them the
 * profiles and session counts a benchmark needs.
 */
#include "BenchFixture.h"

#include "model/Errors.h"

#include <QFile>

#include <cstdio>

namespace corvane::bench {

std::optional<BenchFixture> BenchFixture::fromEnvironment()
{
    bool ok = false;
    const int port = qEnvironmentVariable("FTP_FIXTURE_PORT").toInt(&ok);
    // Only the port decides whether there is a fixture: an unset variable reads as an empty
    // string, which toInt() rejects. The other values are taken as they come.
    if (!ok) {
        std::fputs("Run this through tests/fixture/with_fixture.sh --no-throttle.\n", stderr);
        return std::nullopt;
    }
    return BenchFixture{port, qEnvironmentVariable("FTP_FIXTURE_USER"), qEnvironmentVariable("FTP_FIXTURE_PASSWORD"),
                        qEnvironmentVariable("FTP_FIXTURE_SITE"), qEnvironmentVariable("FTP_FIXTURE_LOG")};
}

Profile BenchFixture::profile(const QString &remoteFolder, const QString &localFolder) const
{
    Profile profile;
    profile.name = QStringLiteral("Benchmark");
    profile.host = QStringLiteral("127.0.0.1");
    profile.port = port;
    profile.transport = TransferProtocol::ftp;
    profile.username = user;
    profile.remoteFolder = remoteFolder;
    profile.localFolder = localFolder;
    return profile;
}

int BenchFixture::sessionsSoFar() const
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        throw SystemError(QStringLiteral("cannot read the fixture's log"));
    // The count runs from the start of the log, so the sessions of one stretch are the difference
    // between two calls: 40 before and 80 after make 40.
    return int(file.readAll().count("FTP session opened"));
}

} // namespace corvane::bench
