/*
 * Builds one fixture profile and one transport and hands both to the check groups in a fixed
 * order, each starting from whatever the earlier ones left behind.
 */
#include "checks/Checks.h"

#include "checks/IntegrationSupport.h"
#include "checks/TransportChecks.h"

namespace corvane {

void Checks::integrationChecks(const QString &root, int64_t port)
{
    const Profile profile = integration::fixtureProfile(root, port);
    const FTPTransport ftp = integration::fixtureTransport(profile);

    integration::downloadChecks(profile, ftp);
    integration::comparisonChecks(profile, ftp);
    monitorChecks(profile, ftp);
    restartChecks(profile, ftp);
    scopeChecks(profile, ftp);
}

} // namespace corvane
