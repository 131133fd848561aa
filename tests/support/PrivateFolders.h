#pragma once

// The temporary folder of a test, and the private folders that the
// application leaves in it.

#include "ChildPipe.h"
#include "transport/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::testing {

// Points TMPDIR at a folder of its own while it lives, so a test can see
// exactly which private folders a run leaves behind.
class PrivateTempDir {
public:
    PrivateTempDir()
    {
        if (const char *previous = std::getenv("TMPDIR"))
            m_previous = previous;
        ::setenv("TMPDIR", QFile::encodeName(m_dir.path()).constData(), 1);
    }
    ~PrivateTempDir()
    {
        if (m_previous)
            ::setenv("TMPDIR", m_previous->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    PrivateTempDir(const PrivateTempDir &) = delete;
    PrivateTempDir &operator=(const PrivateTempDir &) = delete;

    QString path() const { return m_dir.path(); }
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    std::optional<std::string> m_previous;
};

// A private folder made by a child process that then ended without
// removing it, as a crash leaves it behind; its path, or an empty text when
// the child could not make it.
inline QString abandonedPrivateFolder()
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QString();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        try {
            // Never destroyed: _exit skips every clean-up, as a kill does.
            std::optional<PrivateFolder> folder;
            folder.emplace(PrivateFolder::create());
            const QByteArray path = QFile::encodeName(folder->path());
            [[maybe_unused]] const ssize_t written = ::write(channel[1], path.constData(), size_t(path.size()));
            ::_exit(0);
        } catch (...) {
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    const QByteArray path = test::readToEnd(channel[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return QFile::decodeName(path);
}

} // namespace corvane::testing
