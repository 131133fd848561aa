#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace corvane {

// Plain FTP, explicit TLS or implicit TLS. The display text is also the
// stored value.
enum class TransferProtocol { ftps, ftp, implicitTLS };

QString rawValue(TransferProtocol protocol);
int defaultPort(TransferProtocol protocol);
// Exact, case-sensitive match of one of the three display texts.
std::optional<TransferProtocol> transferProtocolFromRawValue(const QString &text);
QList<TransferProtocol> allTransferProtocols();

} // namespace corvane
