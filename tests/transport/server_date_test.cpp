/*
 * Checks the two ways a modification date arrives from a server: a bare run of digits, and a
 * header line among others. Both must give the same scale, seconds from the reference date in UTC.
 * They fail differently: the digit parser returns no value, while the header reader throws an
 * error that names the path and says whether the date was missing or unreadable.
 */
#include "TransportTestSupport.h"

#include "transport/FTPTransport.h"
#include "transport/HeaderDate.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Counts from 1970 and then shifts to the reference date, which is why 1 January 1970 itself
// appears below as minus the offset.
RemoteDate utc(int year, int month, int day, int hour, int minute, int second)
{
    const QDateTime moment(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
    return RemoteDate(moment.toSecsSinceEpoch()) - kReferenceDateOffset;
}

} // namespace

TEST(ParseFTPDate, ReadsFourteenDigitsInUtc)
{
    // The fraction .987 is dropped, not rounded. The values with a leading space or plus sign are
    // 14 characters long, so a length check alone lets them pass; every character must be a digit.
    // Dates and times that don't exist are refused rather than carried over, including second 60.
    const struct {
        QString value;
        std::optional<RemoteDate> date;
    } cases[] = {
        {"20240102030405", utc(2024, 1, 2, 3, 4, 5)},
        {"20240102030405.987", utc(2024, 1, 2, 3, 4, 5)},
        {"20231114221320", 1700000000.0 - kReferenceDateOffset},
        {"20240229235959", utc(2024, 2, 29, 23, 59, 59)},
        {"19700101000000", -kReferenceDateOffset},
        {"2024010203040", std::nullopt},  // 13 characters
        {"202401020304", std::nullopt},
        {"20240230000000", std::nullopt}, // 30 February
        {"20230229000000", std::nullopt},
        {"20241301000000", std::nullopt},
        {"20240100000000", std::nullopt},
        {"20240102240000", std::nullopt}, // hour 24
        {"20240102236000", std::nullopt},
        {"20240102235960", std::nullopt},
        {"2024O102030405", std::nullopt}, // a letter
        {" 2024010203040", std::nullopt},
        {"+2024010203040", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FTPTransport::parseFTPDate(c.value), c.date) << c.value.toStdString();
}

TEST(LastModified, ReadsTheFirstHeaderLineInUtc)
{
    const RemoteDate fixture = 1700000000.0 - kReferenceDateOffset;
    // The header name matches in either case, and lines may end in CR LF, in LF or not at all.
    // Zones are converted: 23:13:20 at GMT+01:00 less one hour, and 17:13:20 EST plus five hours,
    // are both 22:13:20 UTC. Of two such headers the first counts.
    const struct {
        QString headers;
        RemoteDate date;
    } cases[] = {
        {"Last-Modified: Tue, 14 Nov 2023 22:13:20 GMT\r\nContent-Length: 15\r\n", fixture},
        {"Content-Length: 15\nLAST-MODIFIED: Tue, 14 Nov 2023 22:13:20 GMT\n", fixture},
        {"last-modified:Tue, 14 Nov 2023 22:13:20 GMT", fixture},
        {"Last-Modified: tue, 14 nov 2023 22:13:20 UTC\r\n", fixture},
        {"Last-Modified: Tue, 14 Nov 2023 23:13:20 GMT+01:00\r\n", fixture},
        {"Last-Modified: Tue, 14 Nov 2023 17:13:20 EST\r\n", fixture},
        {"Last-Modified: Sat, 2 Mar 2024 03:04:05 GMT\r\n", utc(2024, 3, 2, 3, 4, 5)},
        {"Last-Modified: Tue, 14 Nov 2023 22:13:20 GMT\r\nLast-Modified: Sat, 2 Mar 2024 03:04:05 GMT\r\n", fixture},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readLastModified(c.headers, QStringLiteral("a.txt")), c.date) << c.headers.toStdString();
}

TEST(LastModified, NamesThePathWhenTheDateIsMissingOrUnreadable)
{
    const QString missing = QStringLiteral(
        "The server did not provide a modification date for docs/a b.txt. Uploads remain paused until you choose how "
        "to proceed.");
    const QString unreadable = QStringLiteral("The server returned an unreadable modification date for docs/a b.txt.");
    // An indented header line counts as missing, not unreadable. 31 November is refused rather
    // than read as 1 December, and a date without a zone, or with an unknown one, is not taken for
    // UTC.
    const struct {
        QString headers;
        QString message;
    } cases[] = {
        {"Content-Length: 15\r\nAccept-ranges: bytes\r\n", missing},
        {" Last-Modified: Tue, 14 Nov 2023 22:13:20 GMT\r\n", missing}, // not at the start of the line
        {"", missing},
        {"Last-Modified: yesterday\r\n", unreadable},
        {"Last-Modified: Tue, 31 Nov 2023 22:13:20 GMT\r\n", unreadable},
        {"Last-Modified: Tue, 14 Nov 2023 22:13:20\r\n", unreadable},
        {"Last-Modified: Tue, 14 Nov 2023 22:13:20 XYZ\r\n", unreadable},
        {"Last-Modified: 2023-11-14T22:13:20Z\r\n", unreadable},
    };
    for (const auto &c : cases)
        EXPECT_EQ(syncErrorOf([&] { readLastModified(c.headers, QStringLiteral("docs/a b.txt")); }), c.message)
            << c.headers.toStdString();
}
