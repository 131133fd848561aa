#include "app/window/FolderOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace corvane {

std::optional<QString> openFolderInFileManager(const QString &path)
{
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isAbsolute() || !folder.isDir())
        return QStringLiteral(
            "Could not open the local folder in the file manager. Check that the folder is still available.");
    // The desktop hands the folder to xdg-open; this fails when that is
    // missing or cannot start.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return QStringLiteral("Could not open the local folder in the file manager. The desktop's folder opener "
                              "(xdg-open) is missing or did not start.");
    return std::nullopt;
}

} // namespace corvane
