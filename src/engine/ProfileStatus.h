#pragma once

#include "Activity.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// What the user interface shows of one profile. Kept in memory only; a
// default-made status is the Paused status.
struct ProfileStatus {
    static constexpr int kActivityLimit = 150;

    QString title = QStringLiteral("Paused");
    QString detail = QStringLiteral("Changes will wait until you start watching.");
    bool active = false;
    bool failed = false;
    qint64 uploaded = 0;
    qint64 pending = 0;
    std::optional<QDateTime> lastUpload;
    QList<Activity> activity; // newest first, at most kActivityLimit lines
};

} // namespace corvane
