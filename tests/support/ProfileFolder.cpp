/*
 * Keeps a test's files in a temporary folder, and can make the state file unwritable and writable
 * again.
 */
#include "ProfileFolder.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <stdexcept>

namespace corvane::test {

ProfileFolder::ProfileFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    // Given a null buffer, realpath allocates the result itself, hence the free below.
    char *resolved = ::realpath(QFile::encodeName(m_dir.path()).constData(), nullptr);
    m_path = QFile::decodeName(resolved);
    std::free(resolved);
}

QString ProfileFolder::localFolder(const QString &name) const
{
    const QString folder = m_path + QLatin1Char('/') + name;
    // mkpath also succeeds on an existing folder, so a repeated name returns the same folder with
    // its contents.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + folder.toStdString());
    return folder;
}

void ProfileFolder::breakStateFile() const
{
    // An existing file has to go first, since no folder can be made in its place. The subfolder
    // keeps the new one from being empty, so a plain rmdir cannot clear it.
    QFile::remove(stateFile());
    if (!QDir().mkpath(stateFile() + QStringLiteral("/blocked")))
        throw std::runtime_error("cannot block the state file");
}

void ProfileFolder::repairStateFile() const
{
    // Leaves no state file behind: the contents from before the break are not restored.
    if (!QDir(stateFile()).removeRecursively())
        throw std::runtime_error("cannot unblock the state file");
}

} // namespace corvane::test
