/*
 * Checks JsonWriter's output byte for byte against simple reference code in the same file. Strings
 * are compared with an escaper that goes byte by byte, numbers with std::to_chars, over fixed edge
 * cases and a large pseudo-random set. A writer without a sink gives its text through take(); one
 * with a sink passes it on in pieces and is ended by finish(). The last test holds the two ways
 * against each other.
 */
#include "model/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace corvane;

namespace {

// What std::to_chars writes for a number: the form the saved state has
// always been written in.
template <typename Number>
std::string toChars(Number number)
{
    // The shortest form of a double takes at most 24 characters and an int64_t at most 20, so the
    // buffer cannot run out. to_chars adds no terminating zero; the returned ptr marks the end.
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
}

// A JSON string the slow, obvious way: the text's UTF-8 bytes, escaped one
// by one.
std::string referenceString(const QString &text)
{
    std::string out = "\"";
    for (const char byte : text.toUtf8()) {
        // Where char is signed, bytes of 0x80 and above are negative and would pass the test for
        // control characters below; as unsigned they are copied unchanged.
        const auto unit = static_cast<unsigned char>(byte);
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (unit < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
                out += escaped;
            } else {
                out += byte;
            }
        }
    }
    return out + "\"";
}

std::string written(const std::vector<double> &numbers)
{
    JsonWriter out;
    out.beginArray();
    for (const double number : numbers)
        out.value(number);
    out.endArray();
    return out.take().toStdString();
}

std::string expected(const std::vector<double> &numbers)
{
    std::string text = "[";
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += ',';
        text += toChars(numbers[i]);
    }
    text += ']';
    return text;
}

// Copies the bits instead of converting the value: 0x3FF0000000000000 gives 1.0.
double fromBits(uint64_t bits)
{
    double number = 0;
    std::memcpy(&number, &bits, sizeof number);
    return number;
}

TEST(JsonWriterTest, NestsAndSeparates)
{
    JsonWriter out;
    out.beginObject();
    out.key(QStringLiteral("list"));
    out.beginArray();
    out.value(true);
    out.beginObject();
    out.endObject();
    out.beginArray();
    out.endArray();
    out.value(int64_t(-3));
    out.endArray();
    out.key(QLatin1StringView("raw"));
    // Raw text goes in as it stands, but it still counts as the value of its key, so the comma
    // before the next key must follow.
    out.rawValue("{\"a\":[1,2]}");
    out.key(QStringLiteral("text"));
    out.value(QStringLiteral("x"));
    out.key(QLatin1StringView("empty"));
    out.beginObject();
    out.endObject();
    out.endObject();
    EXPECT_EQ(out.take(), QByteArray(R"({"list":[true,{},[],-3],"raw":{"a":[1,2]},"text":"x","empty":{}})"));
}

TEST(JsonWriterTest, StringsAreEscapedWhereverTheSpecialCharacterFalls)
{
    // Characters that need more than one plain byte, at every position of
    // texts around the lengths the writer takes in one step.
    const QList<QString> specials = {
        QStringLiteral("\""),     QStringLiteral("\\"),     QStringLiteral("\n"),     QString(QChar(0x01)),
        QString(QChar(0x1F)),     QString(QChar(0x7F)),     QString(QChar(0x80)),     QString(QChar(0xFF)),
        QString(QChar(0x100)),    QString(QChar(0x7FFF)),   QString(QChar(0x8000)),   QString(QChar(0xFFFD)),
        QStringLiteral("\u00E9"), QString::fromUtf8("\xF0\x9F\x98\x80"), // U+1F600, a surrogate pair
    };
    for (const QString &special : specials) {
        // Each special character is tried in 630 texts, one for each pair of length and position
        // (1 + 2 + ... + 35), so it falls before, on and after any block boundary in that range.
        for (int length = 0; length <= 34; ++length) {
            for (int position = 0; position <= length; ++position) {
                QString text;
                for (int i = 0; i < length; ++i)
                    text += QChar(u'a' + i % 26);
                text.insert(position, special);
                JsonWriter out;
                out.value(text);
                const QByteArray json = out.take();
                ASSERT_EQ(json.toStdString(), referenceString(text))
                    << "U+" << std::hex << int(special.at(0).unicode()) << " at " << std::dec << position << " of "
                    << length;
                // Reading the text back guards against a mistake shared by the writer and the
                // reference. The brackets make it an array, since a QJsonDocument holds an array
                // or object at the top.
                ASSERT_EQ(QJsonDocument::fromJson("[" + json + "]").array().at(0).toString(), text);
            }
        }
    }

    JsonWriter out;
    out.value(QString());
    EXPECT_EQ(out.take(), QByteArray("\"\""));
}

TEST(JsonWriterTest, NumbersAreWrittenAsToCharsWritesThem)
{
    std::vector<double> numbers = {
        0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, 12.5, 1.25, 0.1 + 0.2, 0.3, 1e-300, 5e-324,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), 1.0000000000000002,
        0x1p52 - 0.5, 0x1p52, 0x1p52 + 1, 0x1p53 - 1, 0x1p53, 0x1p53 + 2, 4503599627370495.5, 1e15 + 0.3,
        10.0, 100.0, 1e9, 1e16, 1e17, 1e21, 1e22, 123456789.125, 721692800.0, 721692801.0, -721692800.987654321,
        1700000000.123456789, 1700000000.5, 9.999999999999998, 99.99999999999999,
    };
    // The seed is fixed and the numbers are reduced with % instead of a library distribution,
    // whose results may differ between implementations, so a failure can be repeated.
    std::mt19937_64 random(20231114);
    for (int i = 0; i < 200000; ++i) {
        switch (i % 5) {
        case 0: // any mantissa, magnitudes from 1 to 2^53
            // 1023 is the exponent bias of a double, so the field gives powers from 2^0 to 2^52;
            // the low 52 bits are the mantissa and bit 63 the sign.
            numbers.push_back(fromBits(((1023 + random() % 53) << 52) | (random() & ((uint64_t(1) << 52) - 1))
                                       | (random() % 2) << 63));
            break;
        case 1: // modification times with nanoseconds
            numbers.push_back(1.6e9 + double(random() % 200'000'000) + double(random() % 1'000'000'000) * 1e-9);
            break;
        case 2: // short decimals
            numbers.push_back(double(int64_t(random() % 2'000'000'000'000) - 1'000'000'000'000)
                              / std::pow(10.0, double(random() % 12)));
            break;
        case 3: // whole numbers, server dates among them
            numbers.push_back(double(int64_t(random() % 20'000'000'000'000'000) - 10'000'000'000'000'000));
            break;
        case 4: // anything finite
            // Random bits can also form an infinity or a NaN, which JSON has no number for, so
            // those are dropped.
            if (const double number = fromBits(random()); std::isfinite(number))
                numbers.push_back(number);
            break;
        }
    }
    // Numbers are compared a thousand at a time for speed. When a batch differs, each of its
    // numbers is written alone so that the failure names the one at fault, in hexadecimal to show
    // its exact bits.
    for (size_t first = 0; first < numbers.size(); first += 1000) {
        const std::vector<double> some(numbers.begin() + qsizetype(first),
                                       numbers.begin() + qsizetype(std::min(first + 1000, numbers.size())));
        const std::string text = written(some);
        if (text == expected(some))
            continue;
        for (const double number : some)
            ASSERT_EQ(written({number}), expected({number})) << std::hexfloat << number;
    }

    // The smallest int64_t has no positive counterpart, so negating it before writing the digits
    // would overflow.
    std::vector<int64_t> integers = {0, 1, -1, 9, 10, -10, std::numeric_limits<int64_t>::max(),
                                     std::numeric_limits<int64_t>::min()};
    JsonWriter out;
    out.beginArray();
    std::string want = "[";
    for (const int64_t integer : integers) {
        out.value(integer);
        if (want.size() > 1)
            want += ',';
        want += toChars(integer);
    }
    out.endArray();
    want += ']';
    EXPECT_EQ(out.take().toStdString(), want);
}

TEST(JsonWriterTest, ASinkGetsTheSameTextInPieces)
{
    // Shared by all three writers, so any difference in the text comes from the way it is
    // delivered. It does not call finish() or take(), which differ between them.
    auto write = [](JsonWriter &out) {
        out.beginObject();
        for (int i = 0; i < 40000; ++i) {
            out.key(QStringLiteral("entry %1 \u00E9").arg(i));
            out.value(i * 0.25);
        }
        out.endObject();
    };
    JsonWriter whole;
    write(whole);
    const QByteArray expectedText = whole.take();
    ASSERT_GT(expectedText.size(), 512 * 1024) << "more than one piece";

    QByteArray collected;
    int pieces = 0;
    JsonWriter streamed([&](QByteArrayView piece) {
        collected += piece;
        ++pieces;
    });
    write(streamed);
    // The pieces are compared only after this call, when the text is complete.
    streamed.finish();
    EXPECT_EQ(collected, expectedText);
    EXPECT_GT(pieces, 1);

    // A failing sink ends the writing with its error.
    JsonWriter failing([](QByteArrayView) { throw std::runtime_error("disk full"); });
    // The error has to come out of the writing calls themselves, because finish() is not called
    // here.
    EXPECT_THROW(write(failing), std::runtime_error);
}

} // namespace
