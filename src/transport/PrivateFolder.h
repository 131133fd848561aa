#pragma once

#include "transport/UniqueFd.h"

#include <QByteArray>
#include <QString>

namespace corvane {

// A folder only this user can enter, "corvane-<UUID>" directly in the
// (resolved) temporary folder, removed with everything in it when the value
// goes. Used for curl's captured output and for the private copy of an upload.
class PrivateFolder {
public:
    // Raises SystemError when the folder cannot be made.
    static PrivateFolder create();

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
    QString m_path;
};

// The whole content of an open file, read from its start. Raises SystemError
// naming what.
QByteArray readAll(int fd, const QString &what);

} // namespace corvane
