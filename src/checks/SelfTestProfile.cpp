/*
 * Checks how a profile validates itself and which paths its exclusions cover. The rejection cases
 * work on a copy, so the shared base stays valid, while the custom exclusions at the end are
 * appended to the base itself and reach the later groups.
 */
#include "checks/Checks.h"
#include "checks/SelfTest.h"

namespace corvane::selftest {

void profileChecks(Fixture &fixture)
{
    Profile &base = fixture.base;

    Checks::expect([&] { return base.validated().host == QLatin1String("localhost"); },
                   QStringLiteral("valid profile"));

    Profile working = base;
    working.host = QStringLiteral("ftp://host/path");
    Checks::expect([&] { return fails([&] { working.validated(); }); }, QStringLiteral("reject URLs as host"));

    // Starts from the base again; with the bad host still in place, validation could fail on that
    // and say nothing about the remote folder.
    working = base;
    working.remoteFolder = QStringLiteral("/safe/../outside");
    Checks::expect([&] { return fails([&] { working.validated(); }); }, QStringLiteral("reject remote traversal"));

    Checks::expect(
        [&] {
            return base.excludes(QStringLiteral(".git/config")) && base.excludes(QStringLiteral("a/node_modules/b.js"))
                && base.excludes(QStringLiteral(".env.local"));
        },
        QStringLiteral("default exclusions"));

    Checks::expect(
        [&] {
            return !base.excludes(QStringLiteral("assets/.well-known/file"))
                && !base.excludes(QStringLiteral("images/icon.svg"));
        },
        QStringLiteral("hidden web assets included"));

    Checks::expect([&] { return base.excludes(QStringLiteral("sub/.corvane-part")); },
                   QStringLiteral("staging files excluded"));

    base.exclusions += QStringLiteral("\ncache/*\nprivate");

    Checks::expect([&] { return base.excludes(QStringLiteral("cache/a")) && base.excludes(QStringLiteral("private/a")); },
                   QStringLiteral("custom exclusions"));
}

} // namespace corvane::selftest
