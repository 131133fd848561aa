#include "ModelTestSupport.h"

#include "model/Errors.h"
#include "model/PasswordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::test {

void ModelFolder::breakStateFile() const
{
    QFile::remove(stateFile());
    if (!QDir().mkpath(stateFile() + QStringLiteral("/blocked")))
        throw std::runtime_error("cannot block the state file");
}

void ModelFolder::repairStateFile() const
{
    if (!QDir(stateFile()).removeRecursively())
        throw std::runtime_error("cannot unblock the state file");
}

Profile offlineProfile(const QString &localFolder, const QString &name)
{
    Profile profile;
    profile.name = name;
    profile.host = QStringLiteral("127.0.0.1");
    profile.port = closedPort();
    profile.transport = TransferProtocol::ftp;
    profile.username = QStringLiteral("tester");
    profile.remoteFolder = QStringLiteral("/site");
    profile.localFolder = localFolder;
    return profile;
}

int closedPort()
{
    // A port the system just handed out and took back: nothing listens there.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("cannot find a free port");
    ::close(socket);
    return ntohs(address.sin_port);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void setModified(const QString &path, double secondsSince1970)
{
    const double whole = std::floor(secondsSince1970);
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(whole), long((secondsSince1970 - whole) * 1e9)}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        throw std::runtime_error("cannot date " + path.toStdString());
}

bool inKeyring(const QUuid &id)
{
    try {
        PasswordStore::read(id);
        return true;
    } catch (const SyncError &error) {
        // Only "not found" answers the question; a keyring that cannot be
        // reached is the test's failure.
        if (!error.localizedDescription().contains(QStringLiteral("could not be found")))
            throw;
        return false;
    }
}

} // namespace corvane::test
