#pragma once

#include "model/SavedState.h"

#include <QString>
#include <optional>

namespace corvane {

// One item of a folder listing.
struct RemoteEntry {
    QString name;
    bool directory = false;
    std::optional<RemoteDate> modified; // MLSD listings only; seconds since 2001
    bool localOnly = false;             // set only by the picker

    friend bool operator==(const RemoteEntry &, const RemoteEntry &) = default;
};

} // namespace corvane
