#pragma once

#include <QString>

namespace corvane {

// Shows a local folder in the file manager. Only an existing folder named by
// an absolute path is handed on (opening a file would launch it, and a
// relative path would depend on the working folder); returns false without
// opening anything otherwise, or when the desktop refuses.
bool openFolderInFileManager(const QString &path);

// The alert text for a folder that could not be opened.
QString folderOpenFailure();

} // namespace corvane
