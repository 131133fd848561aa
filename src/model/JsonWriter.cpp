#include "model/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <utility>

namespace corvane {
namespace {

// Whether a UTF-16 unit stands for itself in a JSON string, as one byte.
bool isPlain(char16_t unit)
{
    return unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\';
}

// Copies the leading plain units of chars[0, size) to out, one byte each, and
// returns how many there are.
qsizetype copyPlain(const char16_t *chars, qsizetype size, char *out)
{
    qsizetype done = 0;
    for (; done < size && isPlain(chars[done]); ++done)
        out[done] = char(chars[done]);
    return done;
}

// With a sink, the buffer stays this size (unless one piece needs more) and
// is handed over whenever it is full.
constexpr qsizetype kPieceSize = 256 * 1024;

} // namespace

JsonWriter::JsonWriter(Sink sink) : m_sink(std::move(sink))
{
}

void JsonWriter::grow(qsizetype count)
{
    if (m_sink) {
        finish();
        if (m_capacity < count)
            m_out.resize(std::max(count, kPieceSize));
    } else {
        m_out.resize(std::max(m_capacity * 2, m_size + count + 4096));
    }
    m_data = m_out.data();
    m_capacity = m_out.size();
}

void JsonWriter::finish()
{
    if (m_size == 0)
        return;
    const qsizetype size = std::exchange(m_size, 0);
    m_sink(QByteArrayView(m_out.constData(), size));
}

void JsonWriter::put(QByteArrayView bytes)
{
    std::memcpy(room(bytes.size()), bytes.data(), size_t(bytes.size()));
    m_size += bytes.size();
}

QByteArray JsonWriter::take()
{
    m_out.truncate(m_size);
    m_data = nullptr;
    m_capacity = 0;
    m_size = 0;
    m_depth = 0;
    m_afterSibling = false;
    return std::move(m_out);
}

void JsonWriter::beginObject()
{
    separate();
    put('{');
    ++m_depth;
    m_afterSibling = false;
}

void JsonWriter::endObject()
{
    put('}');
    m_afterSibling = --m_depth > 0;
}

void JsonWriter::beginArray()
{
    separate();
    put('[');
    ++m_depth;
    m_afterSibling = false;
}

void JsonWriter::endArray()
{
    put(']');
    m_afterSibling = --m_depth > 0;
}

void JsonWriter::key(QStringView key)
{
    separate();
    appendString(key);
    put(':');
    m_afterSibling = false;
}

void JsonWriter::value(QStringView text)
{
    separate();
    appendString(text);
}

void JsonWriter::value(bool flag)
{
    separate();
    put(flag ? QByteArrayView("true") : QByteArrayView("false"));
}

void JsonWriter::value(int64_t number)
{
    separate();
    constexpr qsizetype capacity = 20; // "-9223372036854775808"
    char *const out = room(capacity);
    m_size += std::to_chars(out, out + capacity, number).ptr - out;
}

void JsonWriter::value(double number)
{
    Q_ASSERT(std::isfinite(number));
    // Whole numbers below 2^53 that do not end in a zero: to_chars writes
    // their digits (the shortest form; scientific is longer without zeros).
    if (number > -0x1p53 && number < 0x1p53) {
        const auto whole = int64_t(number);
        if (double(whole) == number && whole % 10 != 0) {
            value(whole);
            return;
        }
    }
    separate();
    constexpr qsizetype capacity = 32; // "-2.2250738585072014e-308" is the longest
    char *const out = room(capacity);
    m_size += std::to_chars(out, out + capacity, number).ptr - out;
}

void JsonWriter::rawValue(QByteArrayView json)
{
    separate();
    put(json);
}

void JsonWriter::appendString(QStringView text)
{
    // Printable ASCII goes over as one byte per character; from the first
    // character that needs more, the rest takes the general path.
    char *const out = room(text.size() + 2);
    out[0] = '"';
    const qsizetype plain = copyPlain(text.utf16(), text.size(), out + 1);
    m_size += plain + 1;
    if (plain < text.size())
        appendEscaped(text.mid(plain));
    put('"');
}

void JsonWriter::appendEscaped(QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    for (const char byte : text.toUtf8()) {
        switch (byte) {
        case '"': put("\\\""); break;
        case '\\': put("\\\\"); break;
        case '\n': put("\\n"); break;
        case '\r': put("\\r"); break;
        case '\t': put("\\t"); break;
        case '\b': put("\\b"); break;
        case '\f': put("\\f"); break;
        default:
            if (static_cast<unsigned char>(byte) < 0x20) {
                const char escaped[] = {'\\', 'u', '0', '0', hex[(byte >> 4) & 0xF], hex[byte & 0xF]};
                put(QByteArrayView(escaped, sizeof escaped));
            } else {
                put(byte);
            }
        }
    }
}

} // namespace corvane
