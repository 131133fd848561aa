#pragma once

#include "model/Profile.h"
#include "transport/FTPTransport.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace corvane {

// The built-in checks: a self-test that needs no server and an integration
// test against a plain-FTP server on 127.0.0.1. Each run ends the process
// itself at its first failure; it returns only when everything passed.
class Checks {
public:
    Checks() = delete;

    // Checks passed so far in this process; changed only on the main thread.
    static inline int64_t passed = 0;

    // Evaluates condition once: true prints "PASS name"; false or a raised
    // error prints "FAIL name[: error]" on standard error and exits with 1.
    static void expect(const std::function<bool()> &condition, const QString &name);

    static void run();
    static void integration(int64_t port);

    // The frame both runs share. Creates the temporary root (the resolved
    // temporary folder, rootPrefix and a new UUID) and runs body in it. When
    // body returns, prints the value of passed followed by summary, removes
    // the root and returns. An error raised by body removes the root, prints
    // failurePrefix and the error's description on standard error and exits
    // with 1; so does a root that cannot be made (nothing to remove then).
    // A failed check exits inside body and leaves the root behind.
    static void inTemporaryRoot(const QString &rootPrefix, const QString &summary, const QString &failurePrefix,
                                const std::function<void(const QString &root)> &body);

    // The body of an integration run, inside its temporary root: builds the
    // fixture profile and transport, runs the download, comparison and upload
    // checks and then the groups below. Raises its first set-up error; the
    // frame in integration() reports it and removes the root. Defined with
    // the integration checks.
    static void integrationChecks(const QString &root, int64_t port);

    // Integration groups run after the transport checks, on the main thread.
    static void monitorChecks(const Profile &profile, const FTPTransport &ftp);
    static void restartChecks(const Profile &profile, const FTPTransport &ftp);
    static void scopeChecks(const Profile &profile, const FTPTransport &ftp);
};

} // namespace corvane
