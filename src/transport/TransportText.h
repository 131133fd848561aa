#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace corvane {

// The text of UTF-8 bytes, or nothing when they are not valid UTF-8.
std::optional<QString> decodeUtf8(const QByteArray &bytes);

// What a failed curl run reports: its error text, every occurrence of the
// password masked, trimmed; "Transfer failed." when no readable text remains.
QString curlFailureMessage(const QByteArray &errorText, const QString &password);

} // namespace corvane
