#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace corvane {

// One user interface per data folder: a second one would overwrite the
// first one's saved profiles and upload the same folders twice. The first
// process holds a lock file in the data folder and listens on a local
// socket (beside it, or in the runtime folder under a name made from the
// data folder's path when that path is too long for a socket); a later one
// finds the lock taken, asks the first to show its window, and ends. The
// socket closes when the event loop ends.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        acquired,      // this process holds the folder
        heldByAnother, // another running process holds the lock
        failed,        // the lock could not be taken at all: errorString()
    };

    explicit SingleInstance(QString folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and starts listening. A lock taken whose socket
    // cannot listen is still acquired (errorString() says why nobody can
    // raise this process).
    Claim acquire();
    // Asks the process that holds the lock to show its window. False when
    // it cannot be reached within timeoutMs.
    bool raiseFirst(int timeoutMs = 3000) const;

    bool listening() const { return m_server.isListening(); }
    QString errorString() const { return m_error; }

    QString lockPath() const;
    QString socketPath() const;

Q_SIGNALS:
    // A later launch asked for the window.
    void activationRequested();

private:
    void answer();

    QString m_folder;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace corvane
