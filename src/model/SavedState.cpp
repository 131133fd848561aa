#include "model/SavedState.h"

#include "model/Errors.h"
#include "model/JsonDecoding.h"
#include "model/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane {
namespace {

// Inode numbers are unsigned 64-bit and written as such. Qt's JSON reader
// holds integers exactly only up to 2^63 - 1, so the text is read with
// larger inodes turned into the signed integer of the same 64 bits first
// (json::signedLargeIntegers); that form, which earlier versions wrote,
// reads back here as the inode.
uint64_t decodedInode(const QJsonValue &value, const QString &path)
{
    if (value.isDouble() && value.toInteger(0) != value.toInteger(1)) {
        // Not a signed 64-bit integer: a number above 2^63 - 1 in another
        // form (an exponent, a fraction of zero) reads as the nearest double.
        const double number = value.toDouble();
        if (number >= 0x1p63 && number < 0x1p64 && std::trunc(number) == number)
            return static_cast<uint64_t>(number);
    }
    return static_cast<uint64_t>(json::integer(value, path));
}

// JSON has no form for infinities and NaN; path names the value when it fails.
template <typename Path>
double finite(double number, Path path)
{
    if (!std::isfinite(number)) {
        throw SystemError(
            QStringLiteral("Cannot encode the number %1 in %2 as JSON").arg(QString::number(number), path()));
    }
    return number;
}

template <typename Path>
void writeFingerprint(JsonWriter &out, const Fingerprint &fingerprint, Path path)
{
    out.beginObject();
    out.key(QLatin1StringView("size"));
    out.value(fingerprint.size);
    out.key(QLatin1StringView("modified"));
    out.value(finite(fingerprint.modified, path));
    out.key(QLatin1StringView("inode"));
    out.value(fingerprint.inode);
    out.endObject();
}

Fingerprint readFingerprint(const QJsonValue &value, const QString &path)
{
    const QJsonObject object = json::object(value, path);
    auto member = [&](const char *key) {
        return std::pair(json::member(object, QString::fromLatin1(key), path),
                         json::memberPath(path, QString::fromLatin1(key)));
    };
    Fingerprint fingerprint;
    {
        const auto [v, p] = member("size");
        fingerprint.size = json::integer(v, p);
    }
    {
        const auto [v, p] = member("modified");
        fingerprint.modified = json::number(v, p);
    }
    {
        const auto [v, p] = member("inode");
        fingerprint.inode = decodedInode(v, p);
    }
    return fingerprint;
}

QString entryPath(const QString &path, const QString &profile, const RelativePath &relative)
{
    return json::memberPath(json::memberPath(path, profile), relative.text());
}

constexpr qsizetype kFetchAhead = 24;

// An object of objects keyed by profile identifier, each mapping paths to values.
template <typename Value, typename Write>
void writeNested(JsonWriter &out, const QMap<QString, SortedPathMap<Value>> &maps, const QString &path, Write write)
{
    out.beginObject();
    for (auto profile = maps.cbegin(); profile != maps.cend(); ++profile) {
        out.key(profile.key());
        out.beginObject();
        // The entries lie in one array, but their paths' characters lie
        // wherever the scan allocated them: the walk fetches the characters
        // of the entries a little ahead while earlier entries are written.
        const SortedPathMap<Value> &entries = profile.value();
        const auto *const first = entries.begin();
        const qsizetype count = qsizetype(entries.size());
        for (qsizetype i = 0; i < count; ++i) {
            if (i + kFetchAhead < count) {
                // Its first two cache lines: most paths fit in them.
                const auto ahead = reinterpret_cast<uintptr_t>(first[i + kFetchAhead].first.text().constData());
                __builtin_prefetch(reinterpret_cast<const void *>(ahead));
                __builtin_prefetch(reinterpret_cast<const void *>(ahead + 64));
            }
            const RelativePath &relative = first[i].first;
            const Value &value = first[i].second;
            out.key(relative.text());
            write(value, [&] { return entryPath(path, profile.key(), relative); });
        }
        out.endObject();
    }
    out.endObject();
}

template <typename Value, typename Read>
QMap<QString, SortedPathMap<Value>> readNested(const QJsonValue &value, const QString &path, Read read)
{
    QMap<QString, SortedPathMap<Value>> result;
    const QJsonObject profiles = json::object(value, path);
    for (auto profile = profiles.constBegin(); profile != profiles.constEnd(); ++profile) {
        const QString profilePath = json::memberPath(path, profile.key());
        const QJsonObject entries = json::object(profile.value(), profilePath);
        std::vector<typename SortedPathMap<Value>::value_type> found;
        found.reserve(size_t(entries.size()));
        for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry)
            found.emplace_back(entry.key(), read(entry.value(), json::memberPath(profilePath, entry.key())));
        result.insert(profile.key(), SortedPathMap<Value>::fromEntries(std::move(found)));
    }
    return result;
}

void writeState(JsonWriter &out, const SavedState &state)
{
    out.beginObject();

    out.key(QStringLiteral("profiles"));
    out.beginArray();
    for (const Profile &profile : state.profiles)
        profile.writeJson(out);
    out.endArray();

    out.key(QStringLiteral("baselines"));
    writeNested(out, state.baselines, QStringLiteral("baselines"),
                [&](const Fingerprint &fingerprint, auto path) {
                    writeFingerprint(out, fingerprint,
                                     [&] { return json::memberPath(path(), QStringLiteral("modified")); });
                });

    if (state.remoteDates) {
        out.key(QStringLiteral("remoteDates"));
        writeNested(out, *state.remoteDates, QStringLiteral("remoteDates"),
                    [&](RemoteDate date, auto path) { out.value(finite(date, path)); });
    }

    out.endObject();
}

} // namespace

QByteArray SavedState::toJson() const
{
    JsonWriter out;
    writeState(out, *this);
    return out.take();
}

void SavedState::writeJson(const std::function<void(QByteArrayView piece)> &sink) const
{
    JsonWriter out(sink);
    writeState(out, *this);
    out.finish();
}

namespace {

bool mayHoldSurrogateEscape(const QByteArray &json)
{
    for (qsizetype at = json.indexOf("\\u"); at >= 0; at = json.indexOf("\\u", at + 2)) {
        const char next = at + 2 < json.size() ? json.at(at + 2) : 0;
        if (next == 'd' || next == 'D')
            return true;
    }
    return false;
}

} // namespace

SavedState SavedState::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json::signedLargeIntegers(json, QLatin1StringView("inode")), &error);
    if (error.error != QJsonParseError::NoError) {
        throw SystemError(
            QStringLiteral("The saved state is not valid JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    }
    const QJsonValue top = document.isObject() ? QJsonValue(document.object())
        : document.isArray()                   ? QJsonValue(document.array())
                                               : QJsonValue();
    // Only a surrogate escape can give a text that UTF-8 cannot carry.
    if (mayHoldSurrogateEscape(json))
        json::requireWellFormedText(top, QString());
    const QJsonObject object = json::object(top, QString());

    SavedState state;
    const QString profilesKey = QStringLiteral("profiles");
    const QJsonArray list = json::array(json::member(object, profilesKey, QString()), profilesKey);
    state.profiles.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        state.profiles.append(Profile::fromJson(list.at(i), json::elementPath(profilesKey, i)));

    const QString baselinesKey = QStringLiteral("baselines");
    state.baselines = readNested<Fingerprint>(json::member(object, baselinesKey, QString()), baselinesKey,
                                              readFingerprint);

    const QString datesKey = QStringLiteral("remoteDates");
    if (!json::isAbsent(object, datesKey)) {
        state.remoteDates = readNested<RemoteDate>(object.value(datesKey), datesKey,
                                                   [](const QJsonValue &value, const QString &path) {
                                                       return json::number(value, path);
                                                   });
    }
    return state;
}

} // namespace corvane
