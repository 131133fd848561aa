/*
 * Checks the kind of a JSON value before unpacking it, and words the errors for values that do not
 * fit. Callers carry a path text down with them, extending it through memberPath and elementPath
 * at each level, and it serves only to say where a failure lies. The error builders return a
 * SystemError without throwing it, so the throw stays at the place that found the problem.
 */
#include "model/JsonDecoding.h"


namespace corvane::json {
namespace {

// Decides whether a key can follow a dot in a path. Only ASCII letters, digits and underscores
// pass, with no digit in front: "last_run2" does, while "2nd", "a-b" and the empty key need
// brackets and quotes.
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
    // Backslashes are doubled first; in the other order, the backslash put before a quote would be
    // doubled too.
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

SystemError loneSurrogate(const QString &path)
{
    return SystemError(QStringLiteral("The saved state is not valid JSON: a lone surrogate escape in %1").arg(location(path)));
}

} // namespace

// Walks depth first and raises at the first bad text, so the path names one exact place: starting
// from the empty path, element 0 under "profiles" is visited as "profiles[0]".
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
    // Null, booleans and numbers carry no text.
    default:
        break;
    }
}

// Under "profiles[0]", the key "transport" gives profiles[0].transport and the key "a b" gives
// profiles[0]["a b"]. At the top level an identifier stands alone, without a leading dot.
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
    // All the texts go through one arg call, which substitutes in a single pass, so a "%1" inside
    // a saved text is shown as it is.
    return SystemError(QStringLiteral("Invalid %1 %2 in %3").arg(what, quoted(text), location(path)));
}

SystemError mismatch(const QString &expected, const QString &found, const QString &path)
{
    return SystemError(QStringLiteral("Expected %1 in %2, found %3").arg(expected, location(path), found));
}

SystemError notAnInteger(double number, const QString &path)
{
    // Seventeen significant digits tell any two doubles apart, so a number just off an integer is
    // not shown rounded to it.
    return SystemError(QStringLiteral("Expected an integer in %1, found the number %2")
                           .arg(location(path), QString::number(number, 'g', 17)));
}

SystemError missingKey(const QString &key, const QString &path)
{
    return SystemError(QStringLiteral("Missing key %1 in %2").arg(quoted(key), location(path)));
}

QJsonObject object(const QJsonValue &value, const QString &path)
{
    // toObject would turn any other kind into an empty object, and damaged data would then read as
    // having no members; the other accessors test the kind first for the same reason.
    if (!value.isObject())
        throw mismatch(QStringLiteral("an object"), kind(value), path);
    return value.toObject();
}

QJsonArray array(const QJsonValue &value, const QString &path)
{
    if (!value.isArray())
        throw mismatch(QStringLiteral("an array"), kind(value), path);
    return value.toArray();
}

QString string(const QJsonValue &value, const QString &path)
{
    if (!value.isString())
        throw mismatch(QStringLiteral("a string"), kind(value), path);
    return value.toString();
}

bool boolean(const QJsonValue &value, const QString &path)
{
    if (!value.isBool())
        throw mismatch(QStringLiteral("a boolean"), kind(value), path);
    return value.toBool();
}

double number(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble())
        throw mismatch(QStringLiteral("a number"), kind(value), path);
    return value.toDouble();
}

int64_t integer(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble())
        throw mismatch(QStringLiteral("an integer"), kind(value), path);
    // Integers are held exactly; a double counts when it is integral and in range.
    const qint64 low = value.toInteger(0);
    // toInteger returns its default when the number does not qualify, so two different defaults
    // disagree only then: 2.5 gives 0 and 1 and raises, while a real 0 gives 0 both times.
    if (low != value.toInteger(1))
        throw notAnInteger(value.toDouble(), path);
    return low;
}

QJsonValue member(const QJsonObject &object, const QString &key, const QString &path)
{
    const auto it = object.constFind(key);
    // A null member passes here, and the accessor applied to it next reports "found null"; for an
    // optional member, ask isAbsent first.
    if (it == object.constEnd())
        throw missingKey(key, path);
    return it.value();
}

bool isAbsent(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    // The end test must come first, since the end iterator has no value to look at.
    return it == object.constEnd() || it.value().isNull();
}

} // namespace corvane::json
