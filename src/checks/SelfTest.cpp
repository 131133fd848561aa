/*
 * Runs the groups over one shared fixture: localFileChecks needs the transport that
 * transportChecks creates, and selectionChecks scans the index.html that localFileChecks writes.
 */
#include "checks/SelfTest.h"

namespace corvane::selftest {

void run(const QString &root)
{
    Fixture fixture;
    fixture.root = root;
    fixture.base.name = QStringLiteral("Test");
    fixture.base.host = QStringLiteral("localhost");
    fixture.base.username = QStringLiteral("test");
    fixture.base.localFolder = root;

    profileChecks(fixture);
    transportChecks(fixture);
    localFileChecks(fixture);
    selectionChecks(fixture);
    offerChecks(fixture);
}

} // namespace corvane::selftest
