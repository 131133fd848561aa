// Server URLs and the rule for one path component.

#include "transport/FTPTransport.h"

#include "model/Errors.h"
#include "model/LineBreaks.h"

#include <QStringList>

namespace corvane {

bool FTPTransport::validName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !hasLineBreakOrNul(name);
}

QString FTPTransport::url(const QString &path, bool directory) const
{
    QStringList components = m_profile.remoteFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!path.isEmpty()) {
        const QStringList pieces = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
        for (const QString &piece : pieces) {
            if (!validName(piece))
                throw SyncError::message(QStringLiteral("Unsafe file path: ") + path);
        }
        components += pieces;
    }

    // Percent-encoding leaves exactly the unreserved characters of RFC 3986
    // and writes upper-case hexadecimal digits; a "/" never comes out of a
    // component.
    QStringList encoded;
    encoded.reserve(components.size());
    for (const QString &component : components)
        encoded += QString::fromLatin1(component.toUtf8().toPercentEncoding());
    const QString joined = encoded.join(QLatin1Char('/'));

    const QString scheme = m_profile.transport == TransferProtocol::implicitTLS ? QStringLiteral("ftps")
                                                                              : QStringLiteral("ftp");
    QString result = scheme + QStringLiteral("://") + m_profile.host + QLatin1Char(':')
        + QString::number(m_profile.port) + QLatin1Char('/');
    // An empty first segment makes curl take the remote folder as absolute.
    if (m_profile.remoteFolder.startsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    result += joined;
    if (directory && !joined.isEmpty())
        result += QLatin1Char('/');
    return result;
}

} // namespace corvane
