// Reading the saved state. The file is read where it lies with simdjson's
// on-demand reader, member by member, into the baselines and server dates
// (the bulk of it); the short list of profiles goes through Qt's reader and
// the profiles' own decoders.
//
// The result is what a reader of the whole document would give: a later
// member of the same key replaces an earlier one, every value is read to its
// end, and of several faults the one reported is the one such a reader would
// meet first (malformed text before a lone surrogate escape before a wrong
// value, and among wrong values the one under the smallest key).

#include "model/SavedState.h"

#include "model/Errors.h"
#include "model/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

static_assert(SavedState::kJsonPadding >= qsizetype(simdjson::SIMDJSON_PADDING));

namespace {

namespace od = simdjson::ondemand;

// The reader refused the text or a part of it. It is worded by textFailure(),
// which reads the whole text again.
struct TextFault {
    simdjson::error_code code;
};

template <typename Value, typename Result>
Value take(Result &&result)
{
    Value value;
    if (const simdjson::error_code code = std::forward<Result>(result).get(value))
        throw TextFault{code};
    return value;
}

QString kind(od::json_type type)
{
    switch (type) {
    case od::json_type::array: return QStringLiteral("an array");
    case od::json_type::object: return QStringLiteral("an object");
    case od::json_type::number: return QStringLiteral("a number");
    case od::json_type::string: return QStringLiteral("a string");
    case od::json_type::boolean: return QStringLiteral("a boolean");
    case od::json_type::null: break;
    }
    return QStringLiteral("null");
}

// The coding path of a value ("baselines.P.x"), formed only when a failure
// names it: the root has no parent.
struct Where {
    const Where *parent = nullptr;
    QStringView key;

    QString path() const { return parent ? json::memberPath(parent->path(), key.toString()) : QString(); }
};

// Reads a value to its end as a validating reader would, for the members
// that are ignored and the values of the wrong kind.
void consume(od::value value)
{
    switch (take<od::json_type>(value.type())) {
    case od::json_type::array:
        for (auto element : take<od::array>(value.get_array()))
            consume(take<od::value>(std::move(element)));
        break;
    case od::json_type::object:
        for (auto member : take<od::object>(value.get_object())) {
            od::field field = take<od::field>(std::move(member));
            take<std::string_view>(field.unescaped_key());
            consume(field.value());
        }
        break;
    case od::json_type::number:
        take<double>(value.get_double());
        break;
    case od::json_type::string:
        take<std::string_view>(value.get_string());
        break;
    case od::json_type::boolean:
        take<bool>(value.get_bool());
        break;
    case od::json_type::null:
        if (!take<bool>(value.is_null()))
            throw TextFault{simdjson::N_ATOM_ERROR};
        break;
    }
}

// The kind of value, after reading one of another kind to its end and
// raising the mismatch.
void expect(od::value &value, od::json_type wanted, const QString &expected, const Where &where)
{
    const od::json_type type = take<od::json_type>(value.type());
    if (type == wanted)
        return;
    consume(value);
    throw json::mismatch(expected, kind(type), where.path());
}

QString keyOf(od::field &field)
{
    const std::string_view key = take<std::string_view>(field.unescaped_key());
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// What reading one member gave: its value, or the failure it raised once
// read to its end.
template <typename T>
using Outcome = std::variant<T, SystemError>;

template <typename Read>
auto attempt(Read read) -> Outcome<decltype(read())>
{
    try {
        return read();
    } catch (const SystemError &error) {
        return error;
    }
}

// The value of a required member (the last of its key).
template <typename T>
T settle(std::optional<Outcome<T>> &&member, QStringView key, const Where &where)
{
    if (!member)
        throw json::missingKey(key.toString(), where.path());
    if (const SystemError *error = std::get_if<SystemError>(&*member))
        throw *error;
    return std::get<T>(std::move(*member));
}

// The failures of an object's members, by key: a later member of a key
// replaces the earlier one, and the failure under the smallest key counts.
class MemberFailures {
public:
    void failed(const QString &key, SystemError error) { m_failures.insert_or_assign(key, std::move(error)); }
    void read(const QString &key)
    {
        if (!m_failures.empty())
            m_failures.erase(key);
    }
    void raiseFirst() const
    {
        if (!m_failures.empty())
            throw m_failures.begin()->second;
    }

private:
    std::map<QString, SystemError> m_failures;
};

double readNumber(od::value value, const Where &where)
{
    expect(value, od::json_type::number, QStringLiteral("a number"), where);
    return take<double>(value.get_double());
}

// A number that another form of reading might take for an integer: an
// integral double counts when it is in range.
int64_t readInteger(od::value value, const Where &where)
{
    expect(value, od::json_type::number, QStringLiteral("an integer"), where);
    int64_t integer = 0;
    if (value.get_int64().get(integer) == simdjson::SUCCESS)
        return integer;
    const double number = take<double>(value.get_double());
    if (std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63)
        return int64_t(number);
    throw json::notAnInteger(number, where.path());
}

// Inode numbers are unsigned 64-bit and written as such. Earlier versions
// wrote those of 2^63 and more as the signed integer of the same 64 bits,
// which reads back as the same inode; so does an integral number of either
// range in another form (an exponent, a fraction of zero).
uint64_t readInode(od::value value, const Where &where)
{
    expect(value, od::json_type::number, QStringLiteral("an integer"), where);
    uint64_t unsignedInode = 0;
    if (value.get_uint64().get(unsignedInode) == simdjson::SUCCESS)
        return unsignedInode;
    int64_t signedInode = 0;
    if (value.get_int64().get(signedInode) == simdjson::SUCCESS)
        return uint64_t(signedInode);
    const double number = take<double>(value.get_double());
    if (std::trunc(number) == number && number >= 0x1p63 && number < 0x1p64)
        return uint64_t(number);
    if (std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63)
        return uint64_t(int64_t(number));
    throw json::notAnInteger(number, where.path());
}

Fingerprint readFingerprint(od::value value, const Where &where)
{
    expect(value, od::json_type::object, QStringLiteral("an object"), where);
    const QStringView sizeKey = u"size", modifiedKey = u"modified", inodeKey = u"inode";
    std::optional<Outcome<int64_t>> size;
    std::optional<Outcome<double>> modified;
    std::optional<Outcome<uint64_t>> inode;
    for (auto member : take<od::object>(value.get_object())) {
        od::field field = take<od::field>(std::move(member));
        const std::string_view key = take<std::string_view>(field.unescaped_key());
        if (key == "size")
            size = attempt([&] { return readInteger(field.value(), Where{&where, sizeKey}); });
        else if (key == "modified")
            modified = attempt([&] { return readNumber(field.value(), Where{&where, modifiedKey}); });
        else if (key == "inode")
            inode = attempt([&] { return readInode(field.value(), Where{&where, inodeKey}); });
        else
            consume(field.value());
    }
    Fingerprint fingerprint;
    fingerprint.size = settle(std::move(size), sizeKey, where);
    fingerprint.modified = settle(std::move(modified), modifiedKey, where);
    fingerprint.inode = settle(std::move(inode), inodeKey, where);
    return fingerprint;
}

// One profile's map of paths to values.
template <typename Value, typename Read>
SortedPathMap<Value> readEntries(od::value value, const Where &where, Read read)
{
    expect(value, od::json_type::object, QStringLiteral("an object"), where);
    od::object entries = take<od::object>(value.get_object());
    std::vector<typename SortedPathMap<Value>::value_type> found;
    found.reserve(take<size_t>(entries.count_fields()));
    MemberFailures failures;
    for (auto member : entries) {
        od::field field = take<od::field>(std::move(member));
        QString key = keyOf(field);
        try {
            Value entry = read(field.value(), Where{&where, key});
            failures.read(key);
            found.emplace_back(std::move(key), std::move(entry));
        } catch (const SystemError &error) {
            failures.failed(key, error);
        }
    }
    failures.raiseFirst();
    return SortedPathMap<Value>::fromEntries(std::move(found));
}

// An object of such maps keyed by profile identifier.
template <typename Value, typename Read>
QMap<QString, SortedPathMap<Value>> readNested(od::value value, const Where &where, Read read)
{
    expect(value, od::json_type::object, QStringLiteral("an object"), where);
    QMap<QString, SortedPathMap<Value>> result;
    MemberFailures failures;
    for (auto member : take<od::object>(value.get_object())) {
        od::field field = take<od::field>(std::move(member));
        const QString key = keyOf(field);
        try {
            SortedPathMap<Value> entries = readEntries<Value>(field.value(), Where{&where, key}, read);
            failures.read(key);
            result.insert(key, std::move(entries));
        } catch (const SystemError &error) {
            failures.failed(key, error);
        }
    }
    failures.raiseFirst();
    return result;
}

bool mayHoldSurrogateEscape(QByteArrayView json)
{
    for (qsizetype at = json.indexOf("\\u"); at >= 0; at = json.indexOf("\\u", at + 2)) {
        const char next = at + 2 < json.size() ? json.at(at + 2) : 0;
        if (next == 'd' || next == 'D')
            return true;
    }
    return false;
}

// The profiles, a short array, through Qt's reader and Profile::fromJson.
QList<Profile> readProfiles(od::value value, const Where &where)
{
    expect(value, od::json_type::array, QStringLiteral("an array"), where);
    const std::string_view text = take<std::string_view>(take<od::array>(value.get_array()).raw_json());
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), qsizetype(text.size())), &error);
    if (error.error != QJsonParseError::NoError)
        throw TextFault{simdjson::TAPE_ERROR};
    const QJsonArray list = document.array();
    const QString path = where.path();
    if (mayHoldSurrogateEscape(QByteArrayView(text.data(), qsizetype(text.size()))))
        json::requireWellFormedText(list, path);
    QList<Profile> profiles;
    profiles.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        profiles.append(Profile::fromJson(list.at(i), json::elementPath(path, i)));
    return profiles;
}

SavedState readState(od::document &document)
{
    const Where root;
    const od::json_type type = take<od::json_type>(document.type());
    if (type == od::json_type::array) {
        for (auto element : take<od::array>(document.get_array()))
            consume(take<od::value>(std::move(element)));
        if (document.current_location().error() == simdjson::SUCCESS)
            throw TextFault{simdjson::TRAILING_CONTENT};
        throw json::mismatch(QStringLiteral("an object"), kind(type), QString());
    }
    if (type != od::json_type::object)
        throw TextFault{simdjson::TAPE_ERROR}; // a bare value, which Qt's reader refuses

    const QStringView profilesKey = u"profiles", baselinesKey = u"baselines", datesKey = u"remoteDates";
    std::optional<Outcome<QList<Profile>>> profiles;
    std::optional<Outcome<QMap<QString, Baseline>>> baselines;
    std::optional<Outcome<std::optional<QMap<QString, RemoteDates>>>> dates;
    for (auto member : take<od::object>(document.get_object())) {
        od::field field = take<od::field>(std::move(member));
        const std::string_view key = take<std::string_view>(field.unescaped_key());
        if (key == "profiles") {
            profiles = attempt([&] { return readProfiles(field.value(), Where{&root, profilesKey}); });
        } else if (key == "baselines") {
            baselines = attempt([&] {
                return readNested<Fingerprint>(field.value(), Where{&root, baselinesKey}, readFingerprint);
            });
        } else if (key == "remoteDates") {
            dates = attempt([&]() -> std::optional<QMap<QString, RemoteDates>> {
                od::value value = field.value();
                if (take<od::json_type>(value.type()) == od::json_type::null) {
                    consume(value);
                    return std::nullopt; // the form of absent dates
                }
                return readNested<RemoteDate>(value, Where{&root, datesKey}, readNumber);
            });
        } else {
            consume(field.value());
        }
    }
    if (document.current_location().error() == simdjson::SUCCESS)
        throw TextFault{simdjson::TRAILING_CONTENT};

    SavedState state;
    state.profiles = settle(std::move(profiles), profilesKey, root);
    state.baselines = settle(std::move(baselines), baselinesKey, root);
    if (dates)
        state.remoteDates = settle(std::move(dates), datesKey, root);
    return state;
}

QString describe(simdjson::error_code code)
{
    switch (code) {
    case simdjson::UNESCAPED_CHARS: return QStringLiteral("a control character in a string");
    case simdjson::STRING_ERROR: return QStringLiteral("an invalid escape in a string");
    case simdjson::NUMBER_ERROR: return QStringLiteral("an invalid number");
    default: break;
    }
    return QString::fromUtf8(simdjson::error_message(code));
}

// The failure for text the reader refused, worded as Qt's reader words it
// where that refuses it too; a lone surrogate escape (which Qt's reader takes
// in) is named by where it stands.
[[noreturn]] void textFailure(QByteArrayView json, simdjson::error_code code)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()), &error);
    if (error.error != QJsonParseError::NoError) {
        throw SystemError(
            QStringLiteral("The saved state is not valid JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    }
    json::requireWellFormedText(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()),
                                QString());
    throw SystemError(QStringLiteral("The saved state is not valid JSON: %1").arg(describe(code)));
}

} // namespace

SavedState SavedState::fromPaddedJson(QByteArrayView json)
{
    try {
        od::parser parser;
        od::document document = take<od::document>(
            parser.iterate(simdjson::padded_string_view(json.data(), size_t(json.size()),
                                                        size_t(json.size() + kJsonPadding))));
        return readState(document);
    } catch (const TextFault &fault) {
        textFailure(json, fault.code);
    }
}

SavedState SavedState::fromJson(QByteArrayView json)
{
    const simdjson::padded_string padded(json.data(), size_t(json.size()));
    return fromPaddedJson(QByteArrayView(padded.data(), qsizetype(padded.size())));
}

} // namespace corvane
