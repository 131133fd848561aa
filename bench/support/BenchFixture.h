#pragma once

// The FTP fixture a benchmark runs against, as tests/fixture/with_fixture.sh
// describes it in the FTP_FIXTURE_* environment.

#include "model/Profile.h"

#include <QString>

#include <optional>

namespace corvane::bench {

struct BenchFixture {
    int port = 0;
    QString user;
    QString password;
    // The folder the server serves as /site, as seen on this machine.
    QString site;
    // The server's command log.
    QString log;

    // The fixture this process was started under; nothing, after a hint on
    // stderr, when it was started without one.
    static std::optional<BenchFixture> fromEnvironment();

    // A plain FTP profile that syncs localFolder with remoteFolder on this fixture.
    Profile profile(const QString &remoteFolder, const QString &localFolder) const;

    // Sessions the fixture has opened so far, from its command log: one per curl run.
    int sessionsSoFar() const;
};

} // namespace corvane::bench
