#pragma once

#include "model/Fingerprint.h"
#include "model/Profile.h"
#include "transport/FTPTransport.h"

#include <QString>
#include <exception>
#include <optional>

// The self-test: 44 checks in a fixed order, on the main thread, with no
// server, inside the run's temporary root. The groups run in the order
// declared here and hand the fixture on from one to the next.
namespace corvane::selftest {

struct Fixture {
    QString root;                         // the run's temporary root
    Profile base;                         // changed in place as the run goes
    std::optional<FTPTransport> transport; // over a copy of the base profile
    Baseline firstScan;
};

// Builds the fixture over root and runs every group in order.
void run(const QString &root);

void profileChecks(Fixture &fixture);   // validation and exclusions
void transportChecks(Fixture &fixture); // URLs, quoting and listings
void localFileChecks(Fixture &fixture); // scans, local paths and the saved state
void selectionChecks(Fixture &fixture); // selections, consent and scan scope
void offerChecks(Fixture &fixture);     // the offer rule, dates and cancellation

// True when operation raises: for checks whose expected outcome is an error.
template <typename Operation>
bool fails(Operation &&operation)
{
    try {
        operation();
    } catch (const std::exception &) {
        return true;
    }
    return false;
}

} // namespace corvane::selftest
