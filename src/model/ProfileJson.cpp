/*
 * Converts a profile to JSON, either as a QJsonObject or straight into a JsonWriter, and reads it
 * back. Both writers must produce the same keys, since fromJson() is the one reader for them. An
 * absent selection is written as no key at all and read back as absent. Reading checks the form of
 * the values but does not run Profile::validated(), so a decoded profile may still fail those
 * checks.
 */
#include "model/JsonDecoding.h"
#include "model/JsonWriter.h"
#include "model/Profile.h"

#include <QJsonDocument>

namespace corvane {
namespace {

// The canonical 36-character form, in either case; QUuid alone also takes
// braces and other spellings.
std::optional<QUuid> parseUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The dashes follow from the groups 8-4-4-4-12: 8, then 8+1+4 = 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Plain ASCII ranges, so digits of other scripts are refused.
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex)
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // fromString() reports failure with the null UUID, which is also the proper result for the
    // all-zero text; that one spelling is therefore let through.
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

} // namespace

// QJsonObject keeps its keys sorted, so the order of this list does not survive; writeJson() is
// the form that keeps it.
QJsonObject Profile::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("host"), host},
        {QStringLiteral("port"), qint64(port)},
        {QStringLiteral("transport"), rawValue(transport)},
        {QStringLiteral("username"), username},
        {QStringLiteral("remoteFolder"), remoteFolder},
        {QStringLiteral("localFolder"), localFolder},
        {QStringLiteral("exclusions"), exclusions},
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("needsDownload"), needsDownload},
    };
    // An empty selection is still written, because it differs from none: without any selection the
    // whole local folder is synced, with an empty one nothing is chosen.
    if (initialDownloadSelection)
        object.insert(QStringLiteral("initialDownloadSelection"), initialDownloadSelection->toJson());
    if (syncSelection)
        object.insert(QStringLiteral("syncSelection"), syncSelection->toJson());
    return object;
}

// The writer must stand where a value is expected, as in the profiles array of the saved state.
// Each key() is followed by exactly one value, and a skipped selection writes neither.
void Profile::writeJson(JsonWriter &out) const
{
    const auto text = [&](QLatin1StringView key, const QString &value) {
        out.key(key);
        out.value(value);
    };
    const auto flag = [&](QLatin1StringView key, bool value) {
        out.key(key);
        out.value(value);
    };
    const auto selection = [&](QLatin1StringView key, const std::optional<DownloadSelection> &value) {
        if (!value)
            return;
        out.key(key);
        // The selection is already finished JSON text, so it goes in as it is rather than as a
        // quoted string.
        out.rawValue(QJsonDocument(value->toJson()).toJson(QJsonDocument::Compact));
    };
    out.beginObject();
    text(QLatin1StringView("id"), uuidText(id));
    text(QLatin1StringView("name"), name);
    text(QLatin1StringView("host"), host);
    out.key(QLatin1StringView("port"));
    out.value(int64_t(port));
    // This rawValue() is the function giving the transport's text, not the writer's method of that
    // name.
    text(QLatin1StringView("transport"), rawValue(transport));
    text(QLatin1StringView("username"), username);
    text(QLatin1StringView("remoteFolder"), remoteFolder);
    text(QLatin1StringView("localFolder"), localFolder);
    text(QLatin1StringView("exclusions"), exclusions);
    flag(QLatin1StringView("enabled"), enabled);
    flag(QLatin1StringView("needsDownload"), needsDownload);
    selection(QLatin1StringView("initialDownloadSelection"), initialDownloadSelection);
    selection(QLatin1StringView("syncSelection"), syncSelection);
    out.endObject();
}

// Members are read in the order below, and the first failure ends the reading, so this order
// decides which of several faults is reported.
Profile Profile::fromJson(const QJsonValue &value, const QString &codingPath)
{
    const QJsonObject object = json::object(value, codingPath);
    // Pairs the member with its path, so that a failure can name the value concerned.
    auto field = [&](const char *key) {
        const QString name = QString::fromLatin1(key);
        return std::pair(json::member(object, name, codingPath), json::memberPath(codingPath, name));
    };
    auto text = [&](const char *key) {
        const auto [member, path] = field(key);
        return json::string(member, path);
    };
    auto flag = [&](const char *key) {
        const auto [member, path] = field(key);
        return json::boolean(member, path);
    };
    auto selection = [&](const char *key) -> std::optional<DownloadSelection> {
        const QString name = QString::fromLatin1(key);
        // Asked first so that the selection's decoder runs only on a member that is there.
        if (json::isAbsent(object, name))
            return std::nullopt;
        return DownloadSelection::fromJson(object.value(name), json::memberPath(codingPath, name));
    };

    // Starts with a fresh random id and the default values, but all fields are assigned below, so
    // none of these defaults reaches the caller.
    Profile profile;
    {
        const auto [member, path] = field("id");
        const QString idText = json::string(member, path);
        // Lower-case text is accepted; the next save writes it in upper case through uuidText().
        const std::optional<QUuid> id = parseUuid(idText);
        if (!id)
            throw json::invalidValue(QStringLiteral("UUID"), idText, path);
        profile.id = *id;
    }
    profile.name = text("name");
    profile.host = text("host");
    {
        const auto [member, path] = field("port");
        // No range check here: 70000 is left for validated() to refuse.
        profile.port = json::integer(member, path);
    }
    {
        const auto [member, path] = field("transport");
        const QString transportText = json::string(member, path);
        // An unknown transport fails the whole profile instead of falling back to the default
        // ftps.
        const std::optional<TransferProtocol> transport = transferProtocolFromRawValue(transportText);
        if (!transport)
            throw json::invalidValue(QStringLiteral("transport"), transportText, path);
        profile.transport = *transport;
    }
    profile.username = text("username");
    profile.remoteFolder = text("remoteFolder");
    profile.localFolder = text("localFolder");
    profile.exclusions = text("exclusions");
    profile.enabled = flag("enabled");
    profile.needsDownload = flag("needsDownload");
    profile.initialDownloadSelection = selection("initialDownloadSelection");
    profile.syncSelection = selection("syncSelection");
    return profile;
}

} // namespace corvane
