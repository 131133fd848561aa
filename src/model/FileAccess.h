#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

// A local path as error messages show it: in double quotes.
QString quotedPath(const QString &path);

// The whole file at path, byte for byte. Raises SystemError naming the path.
QByteArray readFileBytes(const QString &path);

} // namespace corvane
