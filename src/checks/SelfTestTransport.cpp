/*
 * Checks the parts of the transport that work on text alone: building URLs, quoting values for a
 * curl config, and parsing MLSD and LIST listings. The fixture's transport is created first and
 * stays there for localFileChecks. The listings are fixed strings, compared with the entries
 * expected from them or just with their number.
 */
#include "checks/Checks.h"
#include "checks/SelfTest.h"

#include <memory>

namespace corvane::selftest {

namespace {

// No self-test check sends it anywhere.
const QString kPassword = QStringLiteral("s3cret");

// Listings as servers send them: a carriage return and a line feed after
// every line.
const QString kMLSD = QStringLiteral("type=cdir; .\r\n"
                                     "type=pdir; ..\r\n"
                                     "type=dir;modify=20200101000000; nested folder\r\n"
                                     "type=file;size=3; caf\u00e9.txt\r\n"
                                     "type=OS.unix=slink; link\r\n");

// The file line carries a year where the others carry a time, and two names contain a space, so
// splitting on every space would break them.
const QString kUnixLIST = QStringLiteral("drwxr-xr-x 2 owner group 4096 Nov 01 12:00 nested folder\r\n"
                                         "-rw-r--r-- 1 owner group 3 Nov 01 2026 a b.txt\r\n"
                                         "lrwxrwxrwx 1 owner group 3 Nov 01 12:00 link -> dst\r\n");

const QString kWindowsLIST = QStringLiteral("11-01-26  01:10PM       <DIR>          images\r\n"
                                            "11-01-26  01:10PM                   123 file.txt\r\n");

} // namespace

void transportChecks(Fixture &fixture)
{
    fixture.transport.emplace(fixture.base, kPassword, std::make_shared<TransferControl>());
    const FTPTransport &transport = *fixture.transport;

    Checks::expect(
        [&] {
            // The space, #, ? and é are percent-encoded, é as its two UTF-8 bytes C3 A9, while the
            // slash between folder and file stays.
            return transport.url(QStringLiteral("folder/a #?\u00e9.txt"), false)
                == QLatin1String("ftp://localhost:21//public_html/folder/a%20%23%3F%C3%A9.txt");
        },
        QStringLiteral("URL encoding"));

    Checks::expect([&] { return fails([&] { transport.url(QStringLiteral("../bad"), false); }); },
                   QStringLiteral("reject transfer traversal"));

    Checks::expect(
        [] {
            // A curl config is read line by line, so a raw line break inside the value would end
            // the option early.
            return FTPTransport::quote(QStringLiteral("a\"b\\c\nd\r"))
                == QLatin1String("\"a\\\"b\\\\c\\nd\\r\"");
        },
        QStringLiteral("curl config escaping"));

    Checks::expect(
        [] {
            const std::optional<RemoteDate> date = FTPTransport::parseFTPDate(QStringLiteral("20200101000000"));
            // Two of the five lines remain: the cdir and pdir entries and the link are dropped.
            // The folder takes its date from the modify fact, and the file, which has none, gets
            // no date.
            const QList<RemoteEntry> expected{
                RemoteEntry{QStringLiteral("nested folder"), true, date, false},
                RemoteEntry{QStringLiteral("caf\u00e9.txt"), false, std::nullopt, false},
            };
            return date && FTPTransport::parseMLSD(kMLSD) == expected;
        },
        QStringLiteral("MLSD and symlink exclusion"));

    Checks::expect([] { return fails([] { FTPTransport::parseMLSD(QStringLiteral("type=file; ../bad\r\n")); }); },
                   QStringLiteral("reject unsafe server listing"));

    Checks::expect(
        [] {
            // Both entries are expected without a date, although the LIST lines show one.
            const QList<RemoteEntry> expected{
                RemoteEntry{QStringLiteral("nested folder"), true, std::nullopt, false},
                RemoteEntry{QStringLiteral("a b.txt"), false, std::nullopt, false},
            };
            return FTPTransport::parseLIST(kUnixLIST) == expected;
        },
        QStringLiteral("Unix LIST fallback"));

    Checks::expect([] { return FTPTransport::parseLIST(kWindowsLIST).size() == 2; },
                   QStringLiteral("Windows LIST fallback"));

    // An unknown line has to raise, because skipping it would make the folder look empty.
    Checks::expect([] { return fails([] { FTPTransport::parseLIST(QStringLiteral("something unknown")); }); },
                   QStringLiteral("fail on ambiguous listing"));
}

} // namespace corvane::selftest
