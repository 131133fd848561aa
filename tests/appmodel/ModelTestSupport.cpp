/*
 * Helpers that prepare and inspect files and keyring entries for the model tests. The file helpers
 * throw when the system refuses, so a broken set-up ends the test instead of passing for a result
 * of the model.
 */
#include "ModelTestSupport.h"

#include "model/Errors.h"
#include "model/PasswordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>

namespace corvane::test {

void writeFile(const QString &path, const QByteArray &content)
{
    // A failure here needs no check of its own, as opening the file then fails.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void setModified(const QString &path, double secondsSince1970)
{
    const double whole = std::floor(secondsSince1970);
    // The access time is left alone. Rounding down keeps the nanoseconds from being negative:
    // 1000.25 gives 1000 s and 250000000 ns, and -0.5 gives -1 s and 500000000 ns.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(whole), long((secondsSince1970 - whole) * 1e9)}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        throw std::runtime_error("cannot date " + path.toStdString());
}

bool inKeyring(const QUuid &id)
{
    try {
        PasswordStore::read(id);
        return true;
    } catch (const SyncError &error) {
        // Only "not found" answers the question; a keyring that cannot be
        // reached is the test's failure.
        if (!error.localizedDescription().contains(QStringLiteral("could not be found")))
            throw;
        return false;
    }
}

} // namespace corvane::test
