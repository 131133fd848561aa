#pragma once

#include "model/SortedPathMap.h"

#include <QString>
#include <cstdint>

struct stat;

namespace corvane {

// One version of one local file: two scans giving the same fingerprint saw
// the same, untouched file.
struct Fingerprint {
    int64_t size = 0;
    double modified = 0; // seconds since 1970-01-01 00:00:00 UTC
    uint64_t inode = 0;

    friend bool operator==(const Fingerprint &, const Fingerprint &) = default;

    // Attributes of the item at path, not following a final symbolic link.
    // Raises SystemError when the item cannot be queried.
    static Fingerprint read(const QString &path);
    // Size, modification time (st_mtim, with nanoseconds) and inode number.
    static Fingerprint fromStat(const struct stat &info);
};

// A scan result or a saved baseline: relative path to fingerprint.
using Baseline = SortedPathMap<Fingerprint>;

} // namespace corvane
