#pragma once

#include <QString>

// Texts of the application model that more than one of its parts uses, and
// the comparison of stored folder texts.
namespace corvane::messages {

inline QString storageUnavailable()
{
    return QStringLiteral("Profile storage is unavailable. Restart the app after correcting the startup error.");
}

// Stored texts compare as Unicode text: canonically equivalent spellings are
// the same text. Nothing else about paths is normalised.
inline bool sameText(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace corvane::messages
