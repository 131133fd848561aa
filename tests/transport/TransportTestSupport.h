#pragma once

// Helpers shared by the transport tests.

#include "LoopbackProfile.h"
#include "PrivateFolders.h"
#include "TestSupport.h"
#include "model/Errors.h"
#include "model/Profile.h"
#include "transport/FTPTransport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace corvane::testing {

inline std::shared_ptr<TransferControl> newControl()
{
    return std::make_shared<TransferControl>();
}

// The shared loopback profile (plain FTP on 127.0.0.1, remote folder
// "/site"), named "Loopback", as user "corvane-test".
inline Profile loopbackProfile(int64_t port, const QString &localFolder = QString())
{
    Profile profile = test::loopbackProfile(localFolder, int(port), QStringLiteral("Loopback"));
    profile.username = QStringLiteral("corvane-test");
    return profile;
}

// The message of the SyncError that body raises; fails the test otherwise.
template <typename Body>
QString syncErrorOf(Body &&body)
{
    try {
        body();
    } catch (const SyncError &error) {
        return error.text();
    } catch (const std::exception &error) {
        ADD_FAILURE() << "unexpected error: " << debugDescription(error).toStdString();
        return QString();
    }
    ADD_FAILURE() << "no error was raised";
    return QString();
}

} // namespace corvane::testing
