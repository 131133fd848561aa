#include "model/SavedState.h"

#include "model/Errors.h"
#include "model/JsonDecoding.h"
#include "model/JsonWriter.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane {
namespace {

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

} // namespace corvane
