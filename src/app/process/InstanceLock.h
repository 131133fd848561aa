#pragma once

#include "transport/UniqueFd.h"

#include <QString>

namespace corvane {

// The hold of one process on a data folder: an exclusive flock() on an
// open descriptor of the lock file. The kernel drops it when the process
// ends, however it ends, so a lock can never outlive its holder, whatever
// the file holds; the descriptor is close-on-exec, so no child program
// keeps it. The file stays where it is (removing it would let two
// processes lock two different files of one name); while held it names the
// holder's process, for people.
class InstanceLock {
public:
    enum class Claim {
        acquired,      // this process holds the folder
        heldByAnother, // a running process holds it
        failed,        // the file cannot be opened or locked: errorString()
    };

    explicit InstanceLock(QString path) : m_path(std::move(path)) {}

    // Needs no Qt application. Taking a lock already held by this object
    // keeps it.
    Claim take();
    bool held() const { return m_fd.isValid(); }

    const QString &path() const { return m_path; }
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    UniqueFd m_fd;
};

} // namespace corvane
