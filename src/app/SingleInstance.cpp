#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/un.h>

namespace corvane {

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");

// Whether a local socket can be made at path: its bytes and the
// terminating NUL fit the address.
bool fitsSocketAddress(const QString &path)
{
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    // Nobody is answered once the loop has ended: a later launch finds no
    // socket, rather than one that takes its request and never replies.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_server.close(); });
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
    const QString beside = m_folder + QStringLiteral("/corvane.socket");
    if (fitsSocketAddress(beside))
        return beside;
    // Too long for a socket address: the runtime folder, under a name that
    // only this data folder gives.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(QDir(m_folder).absolutePath()),
                                                    QCryptographicHash::Sha256).toHex().left(32);
    return runtime + QStringLiteral("/corvane-") + QString::fromLatin1(key) + QStringLiteral(".socket");
}

SingleInstance::Claim SingleInstance::acquire()
{
    m_error.clear();
    auto lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a process that no longer runs is taken over; a lock's
    // age alone never makes it stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        switch (lock->error()) {
        case QLockFile::LockFailedError:
            return Claim::heldByAnother;
        case QLockFile::PermissionError:
            m_error = QStringLiteral("Cannot create %1: permission denied.").arg(lockPath());
            return Claim::failed;
        case QLockFile::NoError:
        case QLockFile::UnknownError:
            break;
        }
        m_error = QStringLiteral("Cannot create %1.").arg(lockPath());
        return Claim::failed;
    }
    m_lock = std::move(lock);
    // Holding the lock, any socket file left there is a dead process's.
    const QString socket = socketPath();
    QLocalServer::removeServer(socket);
    if (!m_server.listen(socket))
        m_error = QStringLiteral("Cannot listen on %1: %2").arg(socket, m_server.errorString());
    return Claim::acquired;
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
