// Server modification dates: the MLSD modify fact and the Last-Modified line
// of curl's header mode (MDTM). Every server time is UTC; both are read by
// hand so that neither the locale nor the local time zone takes part.

#include "transport/FTPTransport.h"

#include "model/Errors.h"
#include "transport/HeaderDate.h"
#include "transport/TransportText.h"

#include <QDateTime>
#include <QStringList>
#include <array>

namespace corvane {
namespace {

// The value of the ASCII digits text[from, from + count), or -1.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    if (from < 0 || from + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Seconds since 2001 of a UTC time, or nothing when a field is out of range.
std::optional<RemoteDate> utcDate(int year, int month, int day, int hour, int minute, int second,
                                  int offsetSeconds = 0)
{
    if (year < 1 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime moment(date, time, Qt::UTC);
    return RemoteDate(moment.toSecsSinceEpoch() - offsetSeconds) - kReferenceDateOffset;
}

// Index in names (case-insensitive), or -1.
template <size_t N>
int indexOf(const std::array<const char *, N> &names, QStringView word)
{
    for (size_t i = 0; i < N; ++i) {
        if (word.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// The offset from UTC, in seconds, of a zone name as HTTP-style dates write
// it: GMT, UTC or UT, optionally followed by +hh:mm, +hhmm or +h; or one of
// the North American zone names of RFC 822.
std::optional<int> zoneOffset(QStringView zone)
{
    static const std::array<std::pair<const char *, int>, 8> named = {{
        {"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5},
        {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7},
    }};
    for (const auto &[name, hours] : named) {
        if (zone.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return hours * 3600;
    }
    qsizetype base = 0;
    for (const char *prefix : {"GMT", "UTC", "UT"}) {
        if (zone.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
            base = qsizetype(qstrlen(prefix));
            break;
        }
    }
    if (base == 0)
        return std::nullopt;
    const QStringView rest = zone.mid(base);
    if (rest.isEmpty())
        return 0;
    const int sign = rest[0] == u'+' ? 1 : rest[0] == u'-' ? -1 : 0;
    if (sign == 0)
        return std::nullopt;
    const QStringView amount = rest.mid(1);
    int hours = -1;
    int minutes = 0;
    if (amount.size() == 1 || amount.size() == 2) {
        hours = digits(amount, 0, amount.size());
    } else if (amount.size() == 4) {
        hours = digits(amount, 0, 2);
        minutes = digits(amount, 2, 2);
    } else if (amount.size() == 5 && amount[2] == u':') {
        hours = digits(amount, 0, 2);
        minutes = digits(amount, 3, 2);
    }
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    return sign * (hours * 3600 + minutes * 60);
}

// "EEE, dd MMM yyyy HH:mm:ss zzz", for example "Tue, 14 Nov 2023 22:13:20 GMT".
std::optional<RemoteDate> parseHeaderDate(const QString &text)
{
    static const std::array<const char *, 7> weekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const std::array<const char *, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QStringList fields = text.split(QLatin1Char(' '));
    if (fields.size() != 6 || !fields[0].endsWith(QLatin1Char(',')))
        return std::nullopt;
    if (indexOf(weekdays, QStringView(fields[0]).chopped(1)) < 0)
        return std::nullopt;
    const int day = (fields[1].size() == 1 || fields[1].size() == 2) ? digits(fields[1], 0, fields[1].size()) : -1;
    const int month = indexOf(months, fields[2]) + 1;
    const int year = fields[3].size() == 4 ? digits(fields[3], 0, 4) : -1;
    const QStringView clock = fields[4];
    const bool clockForm = clock.size() == 8 && clock[2] == u':' && clock[5] == u':';
    const int hour = clockForm ? digits(clock, 0, 2) : -1;
    const int minute = clockForm ? digits(clock, 3, 2) : -1;
    const int second = clockForm ? digits(clock, 6, 2) : -1;
    const std::optional<int> offset = zoneOffset(fields[5]);
    if (day < 1 || month < 1 || year < 0 || hour < 0 || minute < 0 || second < 0 || !offset)
        return std::nullopt;
    return utcDate(year, month, day, hour, minute, second, *offset);
}

} // namespace

std::optional<RemoteDate> FTPTransport::parseFTPDate(const QString &value)
{
    if (value.size() < 14)
        return std::nullopt;
    const QStringView text = QStringView(value).left(14);
    const int year = digits(text, 0, 4);
    const int month = digits(text, 4, 2);
    const int day = digits(text, 6, 2);
    const int hour = digits(text, 8, 2);
    const int minute = digits(text, 10, 2);
    const int second = digits(text, 12, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    return utcDate(year, month, day, hour, minute, second);
}

RemoteDate readLastModified(const QString &headers, const QString &path)
{
    const QLatin1String header("last-modified:");
    for (const QString &line : headers.split(QLatin1Char('\n'))) {
        if (!line.toLower().startsWith(header))
            continue;
        // Trimming also drops the carriage return that ends header lines.
        const QString value = line.mid(header.size()).trimmed();
        if (const std::optional<RemoteDate> date = parseHeaderDate(value))
            return *date;
        throw SyncError::message(QStringLiteral("The server returned an unreadable modification date for ") + path
                                 + QLatin1Char('.'));
    }
    throw SyncError::message(QStringLiteral("The server did not provide a modification date for ") + path
                             + QStringLiteral(". Uploads remain paused until you choose how to proceed."));
}

RemoteDate FTPTransport::modificationDate(const QString &path) const
{
    // Output that is not UTF-8 counts as no output at all.
    const QByteArray output = run(path, false, {{QStringLiteral("head"), std::nullopt}});
    return readLastModified(decodeUtf8(output).value_or(QString()), path);
}

} // namespace corvane
