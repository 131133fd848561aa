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
// socket beside it; a later one finds the lock taken, asks the first to show
// its window, and ends.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and starts listening. False when another process
    // holds the lock.
    bool acquire();
    // Asks the process that holds the lock to show its window. False when
    // it cannot be reached within timeoutMs.
    bool raiseFirst(int timeoutMs = 3000) const;

    QString lockPath() const;
    QString socketPath() const;

Q_SIGNALS:
    // A later launch asked for the window.
    void activationRequested();

private:
    void answer();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace corvane
