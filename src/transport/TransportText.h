#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace corvane {

// True when the text holds a line break (U+000A..U+000D, U+0085, U+2028,
// U+2029) or U+0000: what may never reach a line of curl's configuration or
// a path component.
bool hasLineBreakOrNull(QStringView text);

// The text of UTF-8 bytes, or nothing when they are not valid UTF-8.
std::optional<QString> decodeUtf8(const QByteArray &bytes);

// What a failed curl run reports: its error text, every occurrence of the
// password masked, trimmed; "Transfer failed." when no readable text remains.
QString curlFailureMessage(const QByteArray &errorText, const QString &password);

} // namespace corvane
