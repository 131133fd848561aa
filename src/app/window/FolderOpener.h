#pragma once

#include <QString>

#include <optional>

namespace corvane {

// Shows a local folder in the file manager. Only an existing folder named by
// an absolute path is handed on (opening a file would launch it, and a
// relative path would depend on the working folder). Returns nothing when
// the folder was handed on, else the alert text for why not: the folder is
// not there, or the desktop could not open it (no folder opener, or it
// failed to start).
std::optional<QString> openFolderInFileManager(const QString &path);

} // namespace corvane
