#pragma once

#include <QDateTime>
#include <QString>

namespace corvane {

// The time elapsed from then to now in the relative style: "12 sec",
// "3 min, 4 sec", "2 hr, 5 min", "1 day, 3 hr"; the two largest units.
QString relativeTime(const QDateTime &then, const QDateTime &now);

} // namespace corvane
