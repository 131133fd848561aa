#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

namespace corvane {

// Writes compact JSON straight into one UTF-8 buffer. The saved state is
// rewritten after every upload, so its large maps are written this way
// rather than built as a QJsonObject first.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(const QString &key);

    void value(const QString &text);
    void value(bool flag);
    void value(int64_t number);
    // A finite number, in the shortest form that reads back to the same double.
    void value(double number);
    // A value already encoded as JSON.
    void rawValue(QByteArrayView json);

    QByteArray take() { return std::move(m_out); }

private:
    void separate();
    void appendString(const QString &text);

    QByteArray m_out;
    std::vector<bool> m_needsComma; // one entry per open object or array
    bool m_afterKey = false;
};

} // namespace corvane
