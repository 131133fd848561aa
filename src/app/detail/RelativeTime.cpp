/*
 * Writes the time between two moments in its two largest units, cutting off the rest without
 * rounding.
 */
#include "app/detail/RelativeTime.h"

#include <algorithm>

namespace corvane {

namespace {

QString count(qint64 value, const char *one, const char *many)
{
    return QString::number(value) + QLatin1Char(' ') + QLatin1String(value == 1 ? one : many);
}

} // namespace

QString relativeTime(const QDateTime &then, const QDateTime &now)
{
    // A moment later than now counts as 0 sec.
    const qint64 seconds = std::max<qint64>(0, then.secsTo(now));
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds % 86400 / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    // 93784 seconds are 1 day, 2 hr, 3 min and 4 sec, and give "1 day, 2 hr". A second unit of
    // zero is still written: 3600 gives "1 hr, 0 min".
    if (days > 0)
        return count(days, "day", "days") + QStringLiteral(", ") + count(hours, "hr", "hr");
    if (hours > 0)
        return count(hours, "hr", "hr") + QStringLiteral(", ") + count(minutes, "min", "min");
    if (minutes > 0)
        return count(minutes, "min", "min") + QStringLiteral(", ") + count(rest, "sec", "sec");
    return count(rest, "sec", "sec");
}

} // namespace corvane
