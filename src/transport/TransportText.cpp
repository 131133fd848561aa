/*
 * Turns bytes into text strictly, and builds the message for a failed transfer on that, so
 * undecodable error output yields only the fixed sentence.
 */
#include "transport/TransportText.h"

#include <QStringDecoder>

namespace corvane {

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    // A byte order mark is kept as text: every byte the server sent counts.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString curlFailureMessage(const QByteArray &errorText, const QString &password)
{
    const QString fallback = QStringLiteral("Transfer failed.");
    std::optional<QString> text = decodeUtf8(errorText);
    if (!text)
        return fallback;
    // Replacing an empty string would insert the mask between all characters. Masking comes before
    // trimming so that a password with spaces at its ends is still found whole.
    if (!password.isEmpty())
        text->replace(password, QStringLiteral("\u2022\u2022\u2022\u2022"));
    const QString message = text->trimmed();
    return message.isEmpty() ? fallback : message;
}

} // namespace corvane
