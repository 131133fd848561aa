#pragma once

#include <QLocale>
#include <QString>

class QDateTime;

namespace corvane {

// A date as the review sheet writes it, in the locale and the local time
// zone: the locale's own date and time with the month abbreviated and the
// seconds, without the weekday and the time zone ("Dec 19, 2026 8:51:01 AM",
// "19. Dez. 2026 08:51:01").
QString reviewDateText(const QDateTime &moment, const QLocale &locale = QLocale());

} // namespace corvane
