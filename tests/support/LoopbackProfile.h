#pragma once

// The profiles the tests sync with: plain FTP on the loopback address.

#include "model/Profile.h"

#include <QString>

namespace corvane::test {

// The environment variable's value, or an empty string when it is unset.
QString environment(const char *name);

// A loopback port on which nothing listens: a connection there is refused
// at once.
int closedPort();

// A switched-off plain-FTP profile on 127.0.0.1 at port, as user "tester"
// for the server folder "/site", syncing localFolder.
Profile loopbackProfile(const QString &localFolder, int port, const QString &name = QStringLiteral("Site"));

// A loopback profile on closedPort(), which reaches nothing: its server
// check fails at once and is retried.
Profile offlineProfile(const QString &localFolder, const QString &name = QStringLiteral("Site"));

// A loopback profile named "Fixture" on the loopback fixture
// (FTP_FIXTURE_PORT, FTP_FIXTURE_USER) for its remoteFolder, syncing
// localFolder.
Profile fixtureProfile(const QString &remoteFolder, const QString &localFolder);

} // namespace corvane::test
