/*
 * Maps each protocol to its stored text and default port; a text is parsed by comparing it with
 * the text of each listed protocol, so one missing from the list could be written but not read
 * back.
 */
#include "model/TransferProtocol.h"

namespace corvane {

QString rawValue(TransferProtocol protocol)
{
    switch (protocol) {
    case TransferProtocol::ftps: return QStringLiteral("FTPS (TLS)");
    case TransferProtocol::ftp: return QStringLiteral("FTP");
    case TransferProtocol::implicitTLS: return QStringLiteral("FTPS (implicit TLS)");
    }
    Q_UNREACHABLE();
}

int defaultPort(TransferProtocol protocol)
{
    // Explicit TLS starts as plain FTP, so it shares port 21.
    return protocol == TransferProtocol::implicitTLS ? 990 : 21;
}

std::optional<TransferProtocol> transferProtocolFromRawValue(const QString &text)
{
    for (const TransferProtocol protocol : allTransferProtocols()) {
        if (text == rawValue(protocol))
            return protocol;
    }
    return std::nullopt;
}

QList<TransferProtocol> allTransferProtocols()
{
    return {TransferProtocol::ftps, TransferProtocol::ftp, TransferProtocol::implicitTLS};
}

} // namespace corvane
