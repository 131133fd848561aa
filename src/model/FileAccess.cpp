#include "model/FileAccess.h"

#include "model/Errors.h"

#include <QFile>

namespace corvane {

QString quotedPath(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SystemError(QStringLiteral("Cannot read the file %1: %2").arg(quotedPath(path), file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SystemError(QStringLiteral("Cannot read the file %1: %2").arg(quotedPath(path), file.errorString()));
    return data;
}

} // namespace corvane
