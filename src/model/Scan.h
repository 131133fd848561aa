#pragma once

#include "model/Fingerprint.h"
#include "model/Profile.h"

namespace corvane {

// Every regular file below the profile's local folder that takes part in
// syncing. Raises SyncError or SystemError; never returns a partial result.
Baseline scan(const Profile &profile);

} // namespace corvane
