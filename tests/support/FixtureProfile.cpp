/*
 * Builds a profile for the FTP fixture from environment variables, read afresh on each call.
 */
#include "FixtureProfile.h"

#include <cstdlib>

namespace corvane::test {

QString environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? QString::fromUtf8(value) : QString();
}

Profile fixtureProfile(const QString &remoteFolder, const QString &localFolder)
{
    Profile profile;
    profile.name = QStringLiteral("Fixture");
    profile.host = QStringLiteral("127.0.0.1");
    // An unset or non-numeric variable converts to 0, so the profile is still made, with port 0.
    profile.port = environment("FTP_FIXTURE_PORT").toLongLong();
    profile.transport = TransferProtocol::ftp;
    profile.username = environment("FTP_FIXTURE_USER");
    profile.remoteFolder = remoteFolder;
    profile.localFolder = localFolder;
    return profile;
}

} // namespace corvane::test
