#include "model/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace corvane {

void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_needsComma.empty()) {
        if (m_needsComma.back())
            m_out.append(',');
        m_needsComma.back() = true;
    }
}

void JsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    m_needsComma.push_back(false);
}

void JsonWriter::endObject()
{
    m_needsComma.pop_back();
    m_out.append('}');
}

void JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    m_needsComma.push_back(false);
}

void JsonWriter::endArray()
{
    m_needsComma.pop_back();
    m_out.append(']');
}

void JsonWriter::key(const QString &key)
{
    separate();
    appendString(key);
    m_out.append(':');
    m_afterKey = true;
}

void JsonWriter::value(const QString &text)
{
    separate();
    appendString(text);
}

void JsonWriter::value(bool flag)
{
    separate();
    m_out.append(flag ? "true" : "false");
}

void JsonWriter::value(int64_t number)
{
    separate();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    m_out.append(buffer, result.ptr - buffer);
}

void JsonWriter::value(double number)
{
    Q_ASSERT(std::isfinite(number));
    separate();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    m_out.append(buffer, result.ptr - buffer);
}

void JsonWriter::rawValue(QByteArrayView json)
{
    separate();
    m_out.append(json);
}

void JsonWriter::appendString(const QString &text)
{
    m_out.append('"');
    bool plain = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x80 || u == '"' || u == '\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        // Printable ASCII: one byte per character, nothing to escape.
        const qsizetype start = m_out.size();
        m_out.resize(start + text.size());
        char *out = m_out.data() + start;
        for (const QChar c : text)
            *out++ = char(c.unicode());
    } else {
        static const char hex[] = "0123456789abcdef";
        for (const char byte : text.toUtf8()) {
            switch (byte) {
            case '"': m_out.append("\\\""); break;
            case '\\': m_out.append("\\\\"); break;
            case '\n': m_out.append("\\n"); break;
            case '\r': m_out.append("\\r"); break;
            case '\t': m_out.append("\\t"); break;
            case '\b': m_out.append("\\b"); break;
            case '\f': m_out.append("\\f"); break;
            default:
                if (static_cast<unsigned char>(byte) < 0x20) {
                    const char escaped[] = {'\\', 'u', '0', '0', hex[(byte >> 4) & 0xF], hex[byte & 0xF]};
                    m_out.append(escaped, sizeof escaped);
                } else {
                    m_out.append(byte);
                }
            }
        }
    }
    m_out.append('"');
}

} // namespace corvane
