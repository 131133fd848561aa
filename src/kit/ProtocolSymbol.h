#pragma once

#include "kit/Symbol.h"
#include "model/TransferProtocol.h"

namespace corvane::kit {

// The lock beside a protocol's name or caption: open for plain FTP,
// shielded for the encrypted ones.
Symbol protocolSymbol(TransferProtocol protocol);

} // namespace corvane::kit
