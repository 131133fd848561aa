#pragma once

#include "model/Fingerprint.h"
#include "model/Profile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace corvane {

// A server modification date: seconds since 2001-01-01 00:00:00 UTC.
using RemoteDate = double;
using RemoteDates = SortedPathMap<RemoteDate>;

// Everything kept between launches apart from the passwords.
struct SavedState {
    QList<Profile> profiles;
    QMap<QString, Baseline> baselines;                 // by uuidText(profile.id)
    std::optional<QMap<QString, RemoteDates>> remoteDates; // absent, not empty, by default

    QByteArray toJson() const;
    // The same text, handed to sink piece by piece as it is written.
    void writeJson(const std::function<void(QByteArrayView piece)> &sink) const;
    // Raises SystemError with the decoder's wording.
    static SavedState fromJson(QByteArrayView json);
    // The same for text followed by kJsonPadding more bytes that the reader
    // may read (and ignores), so that it reads the text where it lies.
    static constexpr qsizetype kJsonPadding = 64;
    static SavedState fromPaddedJson(QByteArrayView json);

    friend bool operator==(const SavedState &, const SavedState &) = default;
};

} // namespace corvane
