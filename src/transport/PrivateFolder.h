#pragma once

#include "transport/UniqueFd.h"

#include <QByteArray>
#include <QString>

namespace corvane {

// A folder only this user can enter, "corvane-<UUID>" directly in the
// (resolved) temporary folder, removed with everything in it when the value
// goes. Used for curl's captured output and for the private copy of an upload.
//
// While the value lives, this process holds an flock on the file "lock" in
// the folder, which the file has from the moment it appears. A folder whose
// lock nobody holds belongs to a process that has ended without removing it.
class PrivateFolder {
public:
    // Raises SystemError when the folder cannot be made.
    static PrivateFolder create();

    // Removes this user's private folders that no running process holds.
    // Folders without a lock file, and anything else in the temporary folder,
    // are left alone; links are never followed. Raises nothing.
    static void removeAbandoned();

    PrivateFolder(PrivateFolder &&other) noexcept;
    PrivateFolder &operator=(PrivateFolder &&) = delete;
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;
    ~PrivateFolder();

    const QString &path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }

    // A new empty file in the folder, 0600, opened for reading and writing.
    // Raises SystemError.
    UniqueFd createFile(const QString &name) const;

private:
    explicit PrivateFolder(QString path) : m_path(std::move(path)) {}
    void lock();

    QString m_path;
    UniqueFd m_lock;
};

// The whole content of an open file, read from its start. Raises SystemError
// naming what.
QByteArray readAll(int fd, const QString &what);

} // namespace corvane
