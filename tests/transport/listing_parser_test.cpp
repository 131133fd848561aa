// The MLSD and LIST parsers on canned server answers.

#include "TransportTestSupport.h"

#include "transport/FTPTransport.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace corvane {
// Googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// RemoteEntry. It makes a failed comparison of lists readable.
inline void PrintTo(const RemoteEntry &entry, std::ostream *os)
{
    *os << "{" << entry.name.toStdString() << (entry.directory ? ", folder" : ", file");
    // An entry without a date prints none, which keeps it apart from a date of zero. Fixed
    // notation shows the full seconds instead of an exponent.
    if (entry.modified)
        *os << ", " << std::fixed << *entry.modified;
    *os << (entry.localOnly ? ", local only}" : "}");
}
} // namespace corvane

using namespace corvane;
using namespace corvane::testing;

namespace {

// Builds the expected date as Unix seconds less the reference offset, so utc(1970, 1, 1, 0, 0, 0)
// is -kReferenceDateOffset. Without Qt::UTC the result would shift with the time zone of the
// machine.
RemoteDate utc(int year, int month, int day, int hour, int minute, int second)
{
    const QDateTime moment(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
    return RemoteDate(moment.toSecsSinceEpoch()) - kReferenceDateOffset;
}

// Leaving out the date means that the parser must report none, not that the date is ignored.
RemoteEntry file(const QString &name, std::optional<RemoteDate> modified = std::nullopt)
{
    return RemoteEntry{name, false, modified, false};
}

RemoteEntry folder(const QString &name, std::optional<RemoteDate> modified = std::nullopt)
{
    return RemoteEntry{name, true, modified, false};
}

// The tests compare these messages in full, so a change of wording in the parser has to be
// repeated here.
const QString kInvalidMlsd = QStringLiteral("The server returned an invalid MLSD directory listing.");
const QString kNoType = QStringLiteral("The server listing has no file type.");
const QString kUnsafe = QStringLiteral("The server returned an unsafe filename.");
const QString kUnreadableList = QStringLiteral(
    "Cannot safely read this server's directory format. The server should support MLSD or standard Unix/Windows LIST.");

} // namespace

TEST(ParseMLSD, KeepsFilesAndFoldersWithTheirDates)
{
    // The name starts after the first blank and runs to the line end: two blanks before "lead"
    // leave one in the name, and in "x;type=dir" the rest is no fact. A modify value needs 14
    // digits and a real day, so 202401020304 and 30 February lose the date but keep the entry.
    const struct {
        const char *label;
        QString text;
        QList<RemoteEntry> entries;
    } cases[] = {
        {"folder itself, parent and link dropped",
         QStringLiteral("type=cdir; .\r\ntype=pdir; ..\r\ntype=dir;modify=20200101000000; nested folder\r\n"
                        "type=file;size=3; caf\u00e9.txt\r\ntype=OS.unix=slink; link\r\n"),
         {folder("nested folder", utc(2020, 1, 1, 0, 0, 0)), file(QStringLiteral("caf\u00e9.txt"))}},
        {"facts in any case", QStringLiteral("Type=File;MODIFY=20240102030405; a\nTYPE=DIR; b\n"),
         {file("a", utc(2024, 1, 2, 3, 4, 5)), folder("b")}},
        {"names kept whole", QStringLiteral("type=file; a  b \ntype=file;  lead\ntype=file; x;type=dir\n"),
         {file("a  b "), file(" lead"), file("x;type=dir")}},
        {"first type and modify facts count",
         QStringLiteral("type=file;type=dir;modify=20240102030405;modify=19990101000000; a\n"),
         {file("a", utc(2024, 1, 2, 3, 4, 5))}},
        {"fractional seconds ignored, short dates dropped",
         QStringLiteral("type=file;modify=20240102030405.123; a\ntype=file;modify=202401020304; b\n"
                        "type=file;modify=20240230000000; c\n"),
         {file("a", utc(2024, 1, 2, 3, 4, 5)), file("b"), file("c")}},
        {"empty lines and empty facts skipped", QStringLiteral("\r\n\n;;type=dir;; d\r\n\r\n"), {folder("d")}},
        {"nothing", QString(), {}},
    };
    // The lists are compared in order, so entries must come out in the order of the server's
    // lines.
    for (const auto &c : cases)
        EXPECT_EQ(FTPTransport::parseMLSD(c.text), c.entries) << c.label;
}

TEST(ParseMLSD, RefusesTheWholeAnswerOnTheFirstBadLine)
{
    // The first case has a good line before the bad one and still yields nothing but the error. A
    // name of "." is refused for type=dir, whereas type=cdir drops it quietly. An empty name after
    // the blank counts as unsafe, not as a malformed line. With two carriage returns one is
    // stripped as part of the line end and the other stays in the name.
    const struct {
        QString text;
        QString message;
    } cases[] = {
        {QStringLiteral("type=file; ok\r\ntype=file;no-blank\r\n"), kInvalidMlsd},
        {QStringLiteral("size=3; a\r\n"), kNoType},
        {QStringLiteral("type=file; ../bad\r\n"), kUnsafe},
        {QStringLiteral("type=dir; .\r\n"), kUnsafe},
        {QStringLiteral("type=file; a/b\n"), kUnsafe},
        {QStringLiteral("type=file; \n"), kUnsafe},
        {QStringLiteral("type=file; two returns\r\r\n"), kUnsafe}, // only one carriage return is a line end
        {QStringLiteral("type=file; a\u2028b\n"), kUnsafe},
    };
    for (const auto &c : cases)
        EXPECT_EQ(syncErrorOf([&] { FTPTransport::parseMLSD(c.text); }), c.message) << c.text.toStdString();
}

TEST(ParseLIST, ReadsUnixAndWindowsLinesWithoutDates)
{
    // In a Unix line one blank ends the date, so a second one belongs to the name, as in " leading
    // blank"; in a Windows line the whole run of blanks before the name is padding. The mode may
    // carry a trailing +, @ or dot. The style is decided line by line, and the dates are read past
    // without being reported.
    const struct {
        const char *label;
        QString text;
        QList<RemoteEntry> entries;
    } cases[] = {
        {"unix, link dropped",
         QStringLiteral("drwxr-xr-x 2 owner group 4096 Nov 01 12:00 nested folder\r\n"
                        "-rw-r--r-- 1 owner group 3 Nov 01 2026 a b.txt\r\n"
                        "lrwxrwxrwx 1 owner group 3 Nov 01 12:00 link -> dst\r\n"),
         {folder("nested folder"), file("a b.txt")}},
        {"unix details",
         QStringLiteral("total 12\n"
                        "drwxr-xr-x+  3 o g 0 Jan  1  2020 .\n"
                        "drwxr-xr-x@  3 o g 0 Jan  1  2020 ..\n"
                        "-rwsr-S--T.  1 o g 10 Jan  1  2020  leading blank\n"
                        "-rw-r--r--   1 o g 10 Jan  1  2020 caf\u00e9 #.txt\n"),
         {file(" leading blank"), file(QStringLiteral("caf\u00e9 #.txt"))}},
        {"windows",
         QStringLiteral("11-01-26  01:10PM       <DIR>          images\r\n"
                        "11-01-26  01:10PM                   123 file.txt\r\n"),
         {folder("images"), file("file.txt")}},
        {"windows in lower case", QStringLiteral("11-01-2026  1:10pm <dir> images\n"), {folder("images")}},
        {"both styles in one answer",
         QStringLiteral("-rw-r--r-- 1 o g 1 Nov 01 12:00 u\n01-02-03 04:05AM 9 w\n"), {file("u"), file("w")}},
        {"nothing", QStringLiteral("\r\n"), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FTPTransport::parseLIST(c.text), c.entries) << c.label;
}

TEST(ParseLIST, RefusesUnknownFormatsAndUnsafeNames)
{
    // The line format is judged before the name: a Unix line with nothing after its date is
    // recognised and fails as unsafe, while "odd line" fails as unreadable and takes the good
    // entry before it along. The first case has no line end, so the last line counts without one.
    const struct {
        QString text;
        QString message;
    } cases[] = {
        {QStringLiteral("something unknown"), kUnreadableList},
        {QStringLiteral("-rw-r--r-- 1 o g 1 Nov 01 12:00 good\r\nodd line\r\n"), kUnreadableList},
        {QStringLiteral("total\n"), kUnreadableList}, // "total " needs its blank
        {QStringLiteral("-rw-r--r-- 1 o g 1 Nov 01 12:00 \n"), kUnsafe},
        {QStringLiteral("11-01-26 01:10PM 5 a/b\n"), kUnsafe},
    };
    for (const auto &c : cases)
        EXPECT_EQ(syncErrorOf([&] { FTPTransport::parseLIST(c.text); }), c.message) << c.text.toStdString();
}
