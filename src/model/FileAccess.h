#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

// A local path as error messages show it: in double quotes.
QString quotedPath(const QString &path);

// The system temporary folder (TMPDIR, or /tmp when that is empty) with
// every symbolic link in its path resolved. Raises SystemError naming the
// folder as it is set when it cannot be resolved, for example when it does
// not exist.
QString resolvedTemporaryFolder();

// The whole file at path, byte for byte. Raises SystemError naming the path.
QByteArray readFileBytes(const QString &path);

} // namespace corvane
