// The offer rule: whether a server copy counts as newer than the local file.

#include "transport/FTPTransport.h"

namespace corvane {

bool FTPTransport::shouldOffer(RemoteDate remote, const Fingerprint &local, std::optional<RemoteDate> knownRemote)
{
    // Written as "greater than" so that a not-a-number on either side gives false.
    const double remoteSince1970 = remote + kReferenceDateOffset;
    if (!(remoteSince1970 > local.modified + 1.0))
        return false;
    if (!knownRemote)
        return true;
    return remote - *knownRemote > 1.0;
}

} // namespace corvane
