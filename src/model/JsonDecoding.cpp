#include "model/JsonDecoding.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace corvane::json {
namespace {

bool isIdentifier(const QString &key)
{
    if (key.isEmpty() || key.front().isDigit())
        return false;
    for (const QChar c : key) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

QString quoted(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

QString location(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("the top-level value") : path;
}

QString kind(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

SystemError mismatch(const QString &expected, const QJsonValue &found, const QString &path)
{
    return SystemError(QStringLiteral("Expected %1 in %2, found %3").arg(expected, location(path), kind(found)));
}

SystemError loneSurrogate(const QString &path)
{
    return SystemError(QStringLiteral("The saved state is not valid JSON: a lone surrogate escape in %1").arg(location(path)));
}

} // namespace

QByteArray signedLargeIntegers(const QByteArray &json, QLatin1StringView key)
{
    const QByteArray quotedKey = '"' + QByteArray(key.data(), key.size()) + '"';
    if (!json.contains(quotedKey))
        return json;
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char *const data = json.constData();
    const qsizetype size = json.size();
    QByteArray result;
    qsizetype copied = 0; // what of json is in result already
    for (qsizetype at = 0; at < size;) {
        if (data[at] != '"') {
            ++at;
            continue;
        }
        // A string, from its opening quote to its closing one.
        const qsizetype start = at;
        qsizetype end = at + 1;
        while (end < size && data[end] != '"')
            end += data[end] == '\\' ? 2 : 1;
        if (end >= size)
            break;
        at = end + 1;
        if (QByteArrayView(data + start, at - start) != QByteArrayView(quotedKey))
            continue;
        qsizetype next = at;
        while (next < size && isBlank(data[next]))
            ++next;
        if (next >= size || data[next] != ':')
            continue;
        ++next;
        while (next < size && isBlank(data[next]))
            ++next;
        const qsizetype first = next;
        while (next < size && isDigit(data[next]))
            ++next;
        if (next < size && (data[next] == '.' || data[next] == 'e' || data[next] == 'E'))
            continue;
        uint64_t number = 0;
        const auto [end64, error] = std::from_chars(data + first, data + next, number);
        if (next == first || error != std::errc() || end64 != data + next || number <= uint64_t(INT64_MAX))
            continue;
        result.append(data + copied, first - copied);
        result.append(QByteArray::number(qint64(number)));
        copied = next;
        at = next;
    }
    if (copied == 0)
        return json;
    result.append(data + copied, size - copied);
    return result;
}

void requireWellFormedText(const QJsonValue &value, const QString &path)
{
    switch (value.type()) {
    case QJsonValue::String:
        if (!QStringView(value.toString()).isValidUtf16())
            throw loneSurrogate(path);
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            requireWellFormedText(array.at(i), elementPath(path, i));
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            // A bad key is named by the object that holds it.
            if (!QStringView(it.key()).isValidUtf16())
                throw loneSurrogate(path);
            requireWellFormedText(it.value(), memberPath(path, it.key()));
        }
        break;
    }
    default:
        break;
    }
}

QString memberPath(const QString &path, const QString &key)
{
    if (isIdentifier(key))
        return path.isEmpty() ? key : path + QLatin1Char('.') + key;
    return path + QLatin1Char('[') + quoted(key) + QLatin1Char(']');
}

QString elementPath(const QString &path, qsizetype index)
{
    return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

SystemError invalidValue(const QString &what, const QString &text, const QString &path)
{
    return SystemError(QStringLiteral("Invalid %1 %2 in %3").arg(what, quoted(text), location(path)));
}

QJsonObject object(const QJsonValue &value, const QString &path)
{
    if (!value.isObject())
        throw mismatch(QStringLiteral("an object"), value, path);
    return value.toObject();
}

QJsonArray array(const QJsonValue &value, const QString &path)
{
    if (!value.isArray())
        throw mismatch(QStringLiteral("an array"), value, path);
    return value.toArray();
}

QString string(const QJsonValue &value, const QString &path)
{
    if (!value.isString())
        throw mismatch(QStringLiteral("a string"), value, path);
    return value.toString();
}

bool boolean(const QJsonValue &value, const QString &path)
{
    if (!value.isBool())
        throw mismatch(QStringLiteral("a boolean"), value, path);
    return value.toBool();
}

double number(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble())
        throw mismatch(QStringLiteral("a number"), value, path);
    return value.toDouble();
}

int64_t integer(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble())
        throw mismatch(QStringLiteral("an integer"), value, path);
    // Integers are held exactly; a double counts when it is integral and in range.
    const qint64 low = value.toInteger(0);
    if (low != value.toInteger(1)) {
        throw SystemError(QStringLiteral("Expected an integer in %1, found the number %2")
                              .arg(location(path), QString::number(value.toDouble(), 'g', 17)));
    }
    return low;
}

QJsonValue member(const QJsonObject &object, const QString &key, const QString &path)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw SystemError(QStringLiteral("Missing key %1 in %2").arg(quoted(key), location(path)));
    return it.value();
}

bool isAbsent(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    return it == object.constEnd() || it.value().isNull();
}

} // namespace corvane::json
