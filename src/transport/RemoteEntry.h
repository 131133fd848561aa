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

    // Names are compared as Unicode text: canonically equivalent spellings
    // are the same name.
    friend bool operator==(const RemoteEntry &a, const RemoteEntry &b)
    {
        return a.name.normalized(QString::NormalizationForm_C) == b.name.normalized(QString::NormalizationForm_C)
            && a.directory == b.directory && a.modified == b.modified && a.localOnly == b.localOnly;
    }
};

} // namespace corvane
