/*
 * Creates, writes, reads and removes local files for the checks, turning failures into SystemError
 * with the quoted path; only removal swallows its errors.
 */
#include "checks/CheckFiles.h"

#include "model/Errors.h"
#include "model/FileAccess.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace corvane::checks {

namespace {

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

void createFolders(const QString &path)
{
    // The error_code overload reports failure here instead of throwing filesystem_error. A folder
    // that already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(fsPath(path), error);
    if (error)
        throw SystemError::fromErrno(error.value(), QStringLiteral("Cannot create the folder ") + quotedPath(path));
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // QFile buffers, so a full disk may show only in flush(). The file is truncated on opening, so
    // a failure can leave it empty or partly written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() || !file.flush())
        throw SystemError(QStringLiteral("Cannot write the file %1: %2").arg(quotedPath(path), file.errorString()));
}

void writeFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    // Without a temporary file beside path, opening fails rather than writing over the target in
    // place.
    file.setDirectWriteFallback(false);
    // The target changes only in commit(); when an earlier step fails, it keeps its old contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw SystemError(QStringLiteral("Cannot save the file %1: %2").arg(quotedPath(path), file.errorString()));
}

void createSymbolicLink(const QString &destination, const QString &path)
{
    if (::symlink(QFile::encodeName(destination).constData(), QFile::encodeName(path).constData()) != 0)
        throw SystemError::fromErrno(errno, QStringLiteral("Cannot create the symbolic link ") + quotedPath(path));
}

QString readUtf8Text(const QString &path)
{
    const QByteArray data = readFileBytes(path);
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString does the decoding, so hasError() can be asked only after it.
    QString text = decoder(data);
    if (decoder.hasError())
        throw SystemError(QStringLiteral("The file %1 is not valid UTF-8 text.").arg(quotedPath(path)));
    return text;
}

void removeTree(const QString &path) noexcept
{
    std::error_code ignored;
    std::filesystem::remove_all(fsPath(path), ignored);
}

} // namespace corvane::checks
