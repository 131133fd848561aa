#include "transport/TransportText.h"

#include <QStringDecoder>

namespace corvane {

bool hasLineBreakOrNull(QStringView text)
{
    // Each of these is a grapheme of its own (or begins one, as CR does in
    // CR LF), so looking at code points is the same as looking at the first
    // code point of every user-perceived character.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x0000:
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            break;
        }
    }
    return false;
}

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
    if (!password.isEmpty())
        text->replace(password, QStringLiteral("\u2022\u2022\u2022\u2022"));
    const QString message = text->trimmed();
    return message.isEmpty() ? fallback : message;
}

} // namespace corvane
