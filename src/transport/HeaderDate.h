#pragma once

#include "model/SavedState.h"

#include <QString>

namespace corvane {

// The date of the first line of curl's FTP header output that begins with
// "Last-Modified:" (in any case), read in UTC. Raises SyncError naming path
// when there is no such line or its date cannot be read.
RemoteDate readLastModified(const QString &headers, const QString &path);

} // namespace corvane
