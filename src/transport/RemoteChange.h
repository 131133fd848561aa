#pragma once

#include "model/Fingerprint.h"
#include "model/RelativePath.h"
#include "model/SavedState.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace corvane {

// A server file newer than its local copy. Identity is the path.
struct RemoteChange {
    QString path;
    Fingerprint local;
    RemoteDate remoteDate = 0; // seconds since 2001
    bool bothChanged = false;

    // Paths are compared as Unicode text: canonically equivalent spellings
    // are the same path.
    friend bool operator==(const RemoteChange &a, const RemoteChange &b)
    {
        return RelativePath(a.path) == RelativePath(b.path) && a.local == b.local && a.remoteDate == b.remoteDate
            && a.bothChanged == b.bothChanged;
    }
};

// The pending review of one profile; changes sorted by path in file-manager order.
struct RemoteReview {
    QUuid id;
    QList<RemoteChange> changes;

    friend bool operator==(const RemoteReview &, const RemoteReview &) = default;
};

} // namespace corvane
