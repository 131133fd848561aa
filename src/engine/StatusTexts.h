#pragma once

#include <QLatin1String>

namespace corvane {

// The texts of a status or an activity line that the windows react to, not
// only show. The engine writes them and the windows compare them exactly as
// they stand, so each is defined once, here: a rewording changes both.

// Status titles of work in progress; the status symbol turns while one of
// them is the title.
namespace statusTitles {
inline constexpr QLatin1String checkingServer{"Checking server"};
inline constexpr QLatin1String downloading{"Downloading"};
inline constexpr QLatin1String uploading{"Uploading"};
inline constexpr QLatin1String downloadingServerChanges{"Downloading server changes"};
} // namespace statusTitles

namespace activityTexts {
// The line logged for a finished upload is this word, a space and the
// file's path; the activity list marks the lines that begin with it.
inline constexpr QLatin1String uploaded{"Uploaded"};
} // namespace activityTexts

} // namespace corvane
