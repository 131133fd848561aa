#pragma once

#include "model/Profile.h"

#include <QString>

namespace corvane::test {

// The environment variable's value, or an empty string when it is unset.
QString environment(const char *name);

// A plain-FTP profile named "Fixture" on the loopback fixture
// (FTP_FIXTURE_PORT, FTP_FIXTURE_USER) for its remoteFolder, syncing
// localFolder.
Profile fixtureProfile(const QString &remoteFolder, const QString &localFolder);

} // namespace corvane::test
