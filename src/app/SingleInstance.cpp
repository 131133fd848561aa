#include "app/SingleInstance.h"

#include <QLocalSocket>

namespace corvane {

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::lockPath() const
{
    return m_folder + QStringLiteral("/corvane.lock");
}

QString SingleInstance::socketPath() const
{
    return m_folder + QStringLiteral("/corvane.socket");
}

bool SingleInstance::acquire()
{
    auto lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a process that no longer runs is taken over; a lock's
    // age alone never makes it stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    // Holding the lock, any socket file left here is a dead process's.
    QLocalServer::removeServer(socketPath());
    m_server.listen(socketPath());
    return true;
}

bool SingleInstance::raiseFirst(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The first process closes the connection once it has read the request.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

void SingleInstance::answer()
{
    while (QLocalSocket *peer = m_server.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->canReadLine())
                return;
            const QByteArray line = peer->readLine(64);
            peer->disconnectFromServer();
            if (line == showRequest)
                Q_EMIT activationRequested();
        });
    }
}

} // namespace corvane
