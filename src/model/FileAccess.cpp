/*
 * Resolves the temporary folder and reads whole files; a failure in either becomes a SystemError
 * whose message shows the path through quotedPath.
 */
#include "model/FileAccess.h"

#include "model/Errors.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace corvane {

QString quotedPath(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

QString resolvedTemporaryFolder()
{
    // QDir::tempPath() gives an empty text for a folder that does not
    // exist, which no message could name.
    QString folder = qEnvironmentVariable("TMPDIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    // Given a null buffer, realpath allocates the result with malloc, so the pointer is released
    // with std::free and not delete.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(QFile::encodeName(folder).constData(), nullptr),
                                                               &std::free);
    if (!resolved)
        throw SystemError::fromErrno(errno, QStringLiteral("Cannot resolve the temporary folder ") + quotedPath(folder));
    return QFile::decodeName(resolved.get());
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SystemError(QStringLiteral("Cannot read the file %1: %2").arg(quotedPath(path), file.errorString()));
    const QByteArray data = file.readAll();
    // readAll returns whatever bytes it got even when a read fails partway, so only the error
    // state tells a cut-short file from a complete one.
    if (file.error() != QFileDevice::NoError)
        throw SystemError(QStringLiteral("Cannot read the file %1: %2").arg(quotedPath(path), file.errorString()));
    return data;
}

} // namespace corvane
