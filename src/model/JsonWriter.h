#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <functional>

namespace corvane {

// Writes compact JSON straight into a UTF-8 buffer, whole or handed on in
// pieces. The saved state is rewritten after every upload, so its large
// maps are written this way rather than built as a QJsonObject first.
class JsonWriter {
public:
    // Takes each piece of the text; may raise, which ends the writing.
    using Sink = std::function<void(QByteArrayView piece)>;

    // Keeps the whole text for take().
    JsonWriter() = default;
    // Hands the text to sink in pieces as the buffer fills, the rest in
    // finish(), so that the whole text is never held at once.
    explicit JsonWriter(Sink sink);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(QStringView key);
    // A key of printable ASCII other than '"' and '\\' (the code's own
    // keys), copied as it is.
    void key(QLatin1StringView key)
    {
        separate();
        char *const out = room(key.size() + 3);
        out[0] = '"';
        std::memcpy(out + 1, key.data(), size_t(key.size()));
        out[key.size() + 1] = '"';
        out[key.size() + 2] = ':';
        m_size += key.size() + 3;
        m_afterSibling = false;
    }

    void value(QStringView text);
    void value(bool flag);
    void value(int64_t number);
    void value(uint64_t number);
    // A finite number, in the shortest form that reads back to the same double.
    void value(double number);
    // A value already encoded as JSON.
    void rawValue(QByteArrayView json);

    // The text written so far (without a sink).
    QByteArray take();
    // Hands what the buffer still holds to the sink.
    void finish();

private:
    // Room for count more bytes after what has been written; the caller
    // advances m_size past what it puts there.
    char *room(qsizetype count)
    {
        if (m_capacity - m_size < count)
            grow(count);
        return m_data + m_size;
    }
    void grow(qsizetype count);
    void put(char byte)
    {
        *room(1) = byte;
        ++m_size;
    }
    void put(QByteArrayView bytes);

    // A value that follows a sibling in its object or array follows a comma.
    void separate()
    {
        if (m_afterSibling)
            put(',');
        m_afterSibling = m_depth > 0;
    }
    void appendString(QStringView text);
    void appendEscaped(QStringView text);

    // Allocated ahead: the JSON not yet handed over is its first m_size bytes.
    QByteArray m_out;
    char *m_data = nullptr; // m_out's bytes and their number
    qsizetype m_capacity = 0;
    qsizetype m_size = 0;
    Sink m_sink;
    int m_depth = 0; // open objects and arrays
    bool m_afterSibling = false;
};

} // namespace corvane
