#pragma once

#include <QString>
#include <sys/types.h>

// The local-file steps of downloads and replacements. Paths are absolute
// local paths; failures raise SystemError with the system's wording.
namespace corvane::localfiles {

// A hidden download file, ".corvane-<UUID>.part" in a given folder. The
// file itself is made by whoever writes to path(); whatever stands under
// that name is removed when the value goes, on every way out. This process
// keeps the names of its live part files, so that
// removeAbandonedPartFiles() never takes one of them.
class PartFile {
public:
    explicit PartFile(const QString &folder);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_name;
    QString m_path;
};

// Removes the part files below root that no live PartFile of this process
// names: what a process that ended without cleaning up left there. Only
// regular files named as PartFile names them are removed; links are never
// followed, root itself included. Raises nothing.
void removeAbandonedPartFiles(const QString &root);

// Creates the folder and any missing parents; an existing folder is fine,
// anything else standing on the way is an error.
void createFolders(const QString &path);

// Whether anything, also a dangling symbolic link, stands at path.
bool itemExists(const QString &path);

// The type and permission bits of the item at path, not following a final
// symbolic link.
mode_t itemMode(const QString &path);

enum class Install { installed, itemExists };

// Gives source the name target without ever replacing an item there: a
// hard link (the source name stays), or, on file systems without hard
// links, a rename that refuses an existing target.
Install installWithoutReplacing(const QString &source, const QString &target);

// Copies a regular file to a new file target (never over an existing one),
// keeping its permissions and modification time. A half-made copy is
// removed when the copy fails.
void copyFile(const QString &source, const QString &target);

// Puts replacement in target's place in one step, giving it target's
// permissions first. replacement's name is gone afterwards.
void replaceItem(const QString &replacement, const QString &target);

// The relative path below root, spelled as the local folder spells it: a
// component that does not exist under its own spelling is replaced by a
// canonically equivalent name that does (so "café" in NFD finds a local
// "café" in NFC). Components from the first one found neither way on keep
// the given spelling. Reads names only; the result still has to go through
// the path checks before it is used.
QString equivalentLocalPath(const QString &root, const QString &relativePath);

} // namespace corvane::localfiles
