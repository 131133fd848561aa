#pragma once

#include "model/Fingerprint.h"
#include "model/Profile.h"

namespace corvane {

// Every regular file below the profile's local folder that takes part in
// syncing. Raises SyncError or SystemError; never returns a partial result.
Baseline scan(const Profile &profile);
// The same, for a folder that known (the baseline or an earlier scan) went
// some way to describe: its paths' text is shared with known where a path is
// spelled the same, and room is made ahead for about as many files.
Baseline scan(const Profile &profile, const Baseline &known);

} // namespace corvane
