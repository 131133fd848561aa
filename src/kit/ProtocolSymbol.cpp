/*
 * Decides by exclusion: every protocol other than ftp gets lockShield.
 */
#include "kit/ProtocolSymbol.h"

namespace corvane::kit {

Symbol protocolSymbol(TransferProtocol protocol)
{
    return protocol == TransferProtocol::ftp ? Symbol::lockOpen : Symbol::lockShield;
}

} // namespace corvane::kit
