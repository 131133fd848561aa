#pragma once

#include "transport/RemoteEntry.h"

#include <QString>

namespace corvane {

// One visible line of the picker's tree.
struct RemoteBrowserRow {
    // Below the remote folder (and equally below the local folder):
    // components joined by "/", no leading "/".
    QString path;
    RemoteEntry entry;
    // 0 for an item of the remote folder itself, one more per level below.
    int depth = 0;

    // The picker keys its rows by path.
    const QString &id() const { return path; }

    friend bool operator==(const RemoteBrowserRow &, const RemoteBrowserRow &) = default;
};

} // namespace corvane
