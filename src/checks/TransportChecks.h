#pragma once

#include "model/Profile.h"
#include "transport/FTPTransport.h"

// The integration run's transport checks, against the fixture server, in
// the integration root that the fixture profile names as its local folder.
namespace corvane::integration {

// The initial download: consent, exclusions, links, selections and dates.
void downloadChecks(const Profile &fixture, const FTPTransport &ftp);

// Downloaded dates, the comparison before watching, verified replacements,
// uploads, their cancellation, and TLS against a plain-FTP server.
void comparisonChecks(const Profile &fixture, const FTPTransport &ftp);

} // namespace corvane::integration
