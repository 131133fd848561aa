#include "model/JsonWriter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane {
namespace {

// Whether a UTF-16 unit stands for itself in a JSON string, as one byte.
bool isPlain(char16_t unit)
{
    return unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\';
}

// Copies the leading plain units of chars[0, size) to out, one byte each, and
// returns how many there are. Bytes after those may be overwritten too, never
// beyond out[size - 1].
qsizetype copyPlain(const char16_t *chars, qsizetype size, char *out)
{
    qsizetype done = 0;
#if defined(__SSE2__)
    // Eight units at a time. Narrowed with unsigned saturation, units of 0x80
    // and above become bytes of 0x80 and above, which the signed comparison
    // with 0x1F sees as negative: none of them is plain.
    const __m128i control = _mm_set1_epi8(0x1F);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; done + 8 <= size; done += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + done));
        const __m128i bytes = _mm_packus_epi16(units, units);
        const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash));
        const __m128i plain = _mm_andnot_si128(special, _mm_cmpgt_epi8(bytes, control));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + done), bytes);
        const unsigned mask = unsigned(_mm_movemask_epi8(plain)) & 0xFF;
        if (mask != 0xFF)
            return done + std::countr_one(mask);
    }
#endif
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

void JsonWriter::value(uint64_t number)
{
    separate();
    constexpr qsizetype capacity = 20; // "18446744073709551615"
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
