/*
 * Pins the raw texts, their order and the default ports of the three transfer protocols, and
 * checks that only an exact raw text parses back to its protocol.
 */
#include "model/TransferProtocol.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(TransferProtocolTest, CasesTextsAndPortsInPickerOrder)
{
    const QList<TransferProtocol> all = allTransferProtocols();
    // Asserted rather than expected, so that a shorter list ends the test before all[2] is read.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(rawValue(all[0]), QStringLiteral("FTPS (TLS)"));
    EXPECT_EQ(rawValue(all[1]), QStringLiteral("FTP"));
    EXPECT_EQ(rawValue(all[2]), QStringLiteral("FTPS (implicit TLS)"));
    EXPECT_EQ(defaultPort(TransferProtocol::ftps), 21);
    EXPECT_EQ(defaultPort(TransferProtocol::ftp), 21);
    EXPECT_EQ(defaultPort(TransferProtocol::implicitTLS), 990);
}

TEST(TransferProtocolTest, ParsingIsExactAndCaseSensitive)
{
    for (const TransferProtocol protocol : allTransferProtocols())
        EXPECT_EQ(transferProtocolFromRawValue(rawValue(protocol)), protocol);
    // Wrong case, shortened texts, surrounding spaces and the empty text must each give no value.
    for (const char *text : {"ftp", "FTPS", "ftps", "implicitTLS", " FTP", "FTP ", "ftps (tls)", ""})
        EXPECT_FALSE(transferProtocolFromRawValue(QString::fromUtf8(text)).has_value()) << text;
}
