/*
 * Checks a path before handing it to the desktop as a file URL.
 */
#include "app/FolderOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace corvane {

bool openFolderInFileManager(const QString &path)
{
    const QFileInfo folder(path);
    // isDir() follows symbolic links, so a link to a folder passes too.
    if (path.isEmpty() || !folder.isAbsolute() || !folder.isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString folderOpenFailure()
{
    return QStringLiteral("Could not open the local folder in the file manager. Check that the folder is still available.");
}

} // namespace corvane
