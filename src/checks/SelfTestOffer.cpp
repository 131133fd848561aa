/*
 * Checks when a server copy is offered for download, how an FTP date is parsed, and that a
 * cancelled control raises. Each table row is converted to the server's date base and passed to
 * shouldOffer with one fixed local fingerprint.
 */
#include "checks/Checks.h"
#include "checks/SelfTest.h"
#include "transport/TransferControl.h"

namespace corvane::selftest {

namespace {

// The offer checks give their dates in seconds since 1970; server dates
// count from 2001.
RemoteDate serverDate(double secondsSince1970)
{
    return secondsSince1970 - kReferenceDateOffset;
}

struct OfferCase {
    const char *name;
    double remote;
    std::optional<double> knownRemote;
    bool offered;
};

// Measured against the local date 1000: 1010 is offered, 999 is older, and 1001 is within the
// tolerance. With 1010 already known, the same date stays quiet but 1020 is offered.
const OfferCase kOfferCases[] = {
    {"offer newer remote version", 1010, std::nullopt, true},
    {"ignore older remote version", 999, std::nullopt, false},
    {"allow FTP timestamp precision tolerance", 1001, std::nullopt, false},
    {"acknowledged uploads do not prompt again", 1010, 1010, false},
    {"external remote changes prompt after our upload", 1020, 1010, true},
};

} // namespace

void offerChecks(Fixture &)
{
    const Fingerprint local{5, 1000, 1};

    for (const OfferCase &offer : kOfferCases) {
        Checks::expect(
            [&] {
                std::optional<RemoteDate> known;
                if (offer.knownRemote)
                    known = serverDate(*offer.knownRemote);
                return FTPTransport::shouldOffer(serverDate(offer.remote), local, known) == offer.offered;
            },
            QString::fromLatin1(offer.name));
    }

    Checks::expect(
        [] {
            // The parsed date counts from 2001, so the offset is added back before comparing it
            // with seconds since 1970.
            const std::optional<RemoteDate> date = FTPTransport::parseFTPDate(QStringLiteral("20200101000000"));
            return date && *date + kReferenceDateOffset == 1577836800.0;
        },
        QStringLiteral("parse FTP modification date in UTC"));

    TransferControl stopped;
    stopped.cancel();

    Checks::expect([&] { return fails([&] { stopped.check(); }); }, QStringLiteral("cancellation before transfer"));
}

} // namespace corvane::selftest
