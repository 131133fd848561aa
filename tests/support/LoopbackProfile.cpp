/*
 * Makes the profiles in layers: loopbackProfile fills in every common field, offlineProfile gives
 * it a port without a listener, and fixtureProfile replaces the user and server folder with the
 * fixture's.
 */
#include "LoopbackProfile.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test {

QString environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? QString::fromUtf8(value) : QString();
}

int closedPort()
{
    // A port the system just handed out and took back: nothing listens there.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at 0, which asks the system to choose a free one; getsockname then writes
    // the chosen port back into address.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr *>(&address), length) == 0
        && ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    // Closed before the check below, so the descriptor does not leak when bind or getsockname
    // fails.
    if (socket >= 0)
        ::close(socket);
    if (!bound)
        throw std::runtime_error("cannot find a free port");
    // The port is stored in network byte order; on a little-endian machine port 8080 (0x1F90)
    // would otherwise read as 36895 (0x901F).
    return ntohs(address.sin_port);
}

Profile loopbackProfile(const QString &localFolder, int port, const QString &name)
{
    Profile profile;
    profile.name = name;
    profile.host = QStringLiteral("127.0.0.1");
    profile.port = port;
    profile.transport = TransferProtocol::ftp;
    profile.username = QStringLiteral("tester");
    profile.remoteFolder = QStringLiteral("/site");
    profile.localFolder = localFolder;
    return profile;
}

Profile offlineProfile(const QString &localFolder, const QString &name)
{
    // Each call asks for a port anew, so two offline profiles need not share one.
    return loopbackProfile(localFolder, closedPort(), name);
}

Profile fixtureProfile(const QString &remoteFolder, const QString &localFolder)
{
    Profile profile = loopbackProfile(localFolder, environment("FTP_FIXTURE_PORT").toInt(), QStringLiteral("Fixture"));
    profile.username = environment("FTP_FIXTURE_USER");
    profile.remoteFolder = remoteFolder;
    return profile;
}

} // namespace corvane::test
