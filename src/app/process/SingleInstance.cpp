#include "app/process/SingleInstance.h"

#include "transport/UniqueFd.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>

namespace corvane {

namespace {

using namespace std::chrono_literals;

const QByteArray showRequest = QByteArrayLiteral("show\n");
// What a peer may send before its newline: the request and room to spare.
constexpr qint64 kRequestLimit = 16;
// How long a peer has, from connecting, to make its request.
constexpr auto kRequestTime = 2s;
// How often the server is checked to be listening still.
constexpr auto kWatchInterval = 1s;

// Whether a local socket can be made at path: its bytes and the
// terminating NUL fit the address.
bool fitsSocketAddress(const QString &path)
{
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

} // namespace

SingleInstance::SingleInstance(QString folder, InstanceLock lock, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_lock(std::move(lock))
{
    Q_ASSERT(m_lock.held());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    // The server closes itself on some errors, out of descriptors for one,
    // and removes its socket file; nothing announces it.
    m_watch.setInterval(kWatchInterval);
    connect(&m_watch, &QTimer::timeout, this, &SingleInstance::keepListening);
    // Nobody is answered once the loop has ended: a later launch finds no
    // socket, rather than one that takes its request and never replies.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &SingleInstance::stop);
    listen();
    m_watch.start();
}

SingleInstance::~SingleInstance()
{
    stop();
}

QString SingleInstance::lockPath(const QString &folder)
{
    return folder + QStringLiteral("/corvane.lock");
}

QString SingleInstance::socketPath(const QString &folder)
{
    const QString beside = folder + QStringLiteral("/corvane.socket");
    if (fitsSocketAddress(beside))
        return beside;
    // Too long for a socket address: the runtime folder, under a name that
    // only this data folder gives.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(QDir(folder).absolutePath()),
                                                    QCryptographicHash::Sha256).toHex().left(32);
    return runtime + QStringLiteral("/corvane-") + QString::fromLatin1(key) + QStringLiteral(".socket");
}

void SingleInstance::listen()
{
    // Holding the lock, any socket file left there is a dead process's.
    const QString socket = socketPath();
    QLocalServer::removeServer(socket);
    if (m_server.listen(socket))
        m_error.clear();
    else
        m_error = QStringLiteral("Cannot listen on %1: %2").arg(socket, m_server.errorString());
}

void SingleInstance::keepListening()
{
    if (m_server.isListening() && QFileInfo::exists(socketPath()))
        return;
    m_server.close();
    listen();
}

void SingleInstance::stop()
{
    m_watch.stop();
    m_server.close();
}

bool SingleInstance::raiseFirst(const QString &folder, int timeoutMs)
{
    const QByteArray path = QFile::encodeName(socketPath(folder));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.isValid())
        return false;
    // Each step waits at most the time given: connecting while the
    // server's queue is full, sending, and waiting for its close.
    const timeval limit {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0
        || ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
        return false;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return false;
    if (::send(fd.get(), showRequest.constData(), size_t(showRequest.size()), MSG_NOSIGNAL) != showRequest.size())
        return false;
    // The first process closes the connection once it has read the
    // request; the request has reached it either way.
    char byte = 0;
    while (::recv(fd.get(), &byte, 1, 0) > 0) {
    }
    return true;
}

void SingleInstance::answer()
{
    while (QLocalSocket *peer = m_server.nextPendingConnection()) {
        // Never more than the request is buffered, however much the peer
        // sends.
        peer->setReadBufferSize(kRequestLimit);
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readRequest(*peer); });
        QTimer::singleShot(kRequestTime, peer, [peer] {
            peer->abort();
            peer->deleteLater();
        });
    }
}

void SingleInstance::readRequest(QLocalSocket &peer)
{
    if (!peer.canReadLine()) {
        // No newline within the limit: not a request of ours.
        if (peer.bytesAvailable() >= kRequestLimit) {
            peer.abort();
            peer.deleteLater();
        }
        return;
    }
    const QByteArray line = peer.readLine(kRequestLimit + 1);
    peer.disconnectFromServer();
    if (line == showRequest)
        Q_EMIT activationRequested();
}

} // namespace corvane
