#pragma once

#include "model/SavedState.h"

#include <QString>
#include <optional>

namespace corvane {

// Reads and writes "profiles.json" in its folder.
class StateStore {
public:
    // The given folder, or ~/.local/share/Corvane. Creates missing folders
    // with 0700; raises SystemError when that fails.
    explicit StateStore(const std::optional<QString> &folder = std::nullopt);

    const QString &folder() const { return m_folder; }
    QString filePath() const;

    SavedState load() const;
    void save(const SavedState &state) const;

private:
    QString m_folder;
};

} // namespace corvane
