#pragma once

#include "app/process/InstanceLock.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QTimer>

class QLocalSocket;

namespace corvane {

// One user interface per data folder: a second one would overwrite the
// first one's saved profiles and upload the same folders twice. The first
// process holds the folder's lock (InstanceLock) and listens on a local
// socket (beside the lock, or in the runtime folder under a name made from
// the data folder's path when that path is too long for a socket); a later
// one finds the lock taken, asks the first to show its window, and ends.
//
// The socket serves only the same user, and trusts that user's other
// programs no further than one short request: a peer gets a few bytes and
// two seconds to ask, then it is dropped. A server that stops listening, or
// whose socket file is gone, listens again. The socket closes when the
// event loop ends.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // Listens at once; needs a Qt application and the folder's lock, held.
    SingleInstance(QString folder, InstanceLock lock, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString lockPath(const QString &folder);
    static QString socketPath(const QString &folder);
    // Asks the process that holds the folder to show its window; needs no
    // Qt application. False when it cannot be reached within timeoutMs.
    static bool raiseFirst(const QString &folder, int timeoutMs = 3000);

    bool listening() const { return m_server.isListening(); }
    // Why the socket does not listen.
    QString errorString() const { return m_error; }
    QString socketPath() const { return socketPath(m_folder); }

Q_SIGNALS:
    // A later launch asked for the window.
    void activationRequested();

private:
    void listen();
    void keepListening();
    void answer();
    void readRequest(QLocalSocket &peer);
    void stop();

    QString m_folder;
    QString m_error;
    InstanceLock m_lock;
    QLocalServer m_server;
    QTimer m_watch;
};

} // namespace corvane
