#pragma once

#include <QByteArray>
#include <QString>

// The local file services of the built-in checks. Each raises SystemError
// with the platform's wording of what went wrong.
namespace corvane::checks {

// Creates path and its missing parents with default permissions.
void createFolders(const QString &path);
// Replaces the contents of path by data, in place.
void writeFile(const QString &path, const QByteArray &data);
// Writes data to a new file beside path that then replaces path, the way
// editors save.
void writeFileAtomically(const QString &path, const QByteArray &data);
void createSymbolicLink(const QString &destination, const QString &path);
// The whole file as text; raises when it is not valid UTF-8.
QString readUtf8Text(const QString &path);
// Removes path and everything below it, never following a link. Silent.
void removeTree(const QString &path) noexcept;

} // namespace corvane::checks
