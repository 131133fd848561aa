/*
 * Supplies the texts of the application's errors, one for the user and one for the checks. The
 * free functions take any std::exception: they ask an Error for its own text and use what() for
 * the rest.
 */
#include "model/Errors.h"

#include <cstring>

namespace corvane {

const char *Error::what() const noexcept
{
    // The caller gets a bare pointer, so the bytes are kept in the object. The pointer holds until
    // the next what() call on it or its destruction.
    m_what = localizedDescription().toUtf8();
    return m_what.constData();
}

QString SyncError::debugDescription() const
{
    QString quoted;
    quoted.reserve(m_text.size() + 2);
    for (const QChar c : m_text) {
        switch (c.unicode()) {
        case '"': quoted += QStringLiteral("\\\""); break;
        case '\\': quoted += QStringLiteral("\\\\"); break;
        case '\n': quoted += QStringLiteral("\\n"); break;
        case '\r': quoted += QStringLiteral("\\r"); break;
        case '\t': quoted += QStringLiteral("\\t"); break;
        case 0: quoted += QStringLiteral("\\0"); break;
        default: quoted += c;
        }
    }
    return QStringLiteral("message(\"%1\")").arg(quoted);
}

QString CancellationError::localizedDescription() const
{
    return QStringLiteral("The operation was cancelled.");
}

QString CancellationError::debugDescription() const
{
    return QStringLiteral("CancellationError()");
}

SystemError SystemError::fromErrno(int errnum, const QString &what)
{
    // Passing both arguments in one arg() call keeps a "%2" inside the path from being replaced.
    return SystemError(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errnum))));
}

QString localizedDescription(const std::exception &error)
{
    // An Error's what() is UTF-8, while the fallback below decodes the local 8-bit encoding, so an
    // Error is asked directly.
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->localizedDescription();
    return QString::fromLocal8Bit(error.what());
}

QString debugDescription(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->debugDescription();
    return QString::fromLocal8Bit(error.what());
}

} // namespace corvane
