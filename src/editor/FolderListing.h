#pragma once

#include "transport/FTPTransport.h"
#include "transport/RemoteEntry.h"

#include <QList>
#include <QString>

// The background half of the picker's listings: what one folder holds, in
// the order the tree shows it. Runs on any thread; touches no model.
namespace corvane::browser {

// Folders before files, each group in file-manager order of the names;
// entries whose names compare as equal keep their order.
void sortFolderFirst(QList<RemoteEntry> &entries);

// The entries of the folder at path (empty: the remote folder itself),
// sorted folder-first. With includeLocal, the regular files and folders of
// the local folder at the same path that the server does not list are
// added with localOnly set; a folder that exists only locally (localOnly)
// is not asked for on the server. Raises the transport's errors, the path
// check's refusals and the system's error for a local item that cannot be
// queried; a local folder that cannot be read, or fails while it is read,
// adds nothing.
QList<RemoteEntry> listFolder(const FTPTransport &transport, const QString &path, bool includeLocal,
                              bool localOnly);

} // namespace corvane::browser
