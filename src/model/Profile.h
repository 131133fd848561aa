#pragma once

#include "model/DownloadSelection.h"
#include "model/TransferProtocol.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace corvane {

class JsonWriter;

// The canonical text of a UUID in names, keys and accounts: upper-case 8-4-4-4-12.
QString uuidText(const QUuid &id);

// One sync profile. A plain value; the password is not part of it.
struct Profile {
    QUuid id = QUuid::createUuid();
    QString name;
    QString host;
    int64_t port = 21;
    TransferProtocol transport = TransferProtocol::ftps;
    QString username;
    QString remoteFolder = QStringLiteral("/public_html");
    QString localFolder;
    QString exclusions = defaultExclusions();
    bool enabled = false;
    bool needsDownload = false;
    std::optional<DownloadSelection> initialDownloadSelection;
    std::optional<DownloadSelection> syncSelection;

    static QString defaultExclusions();

    // The checked and normalised copy; raises SyncError with one of six messages.
    Profile validated() const;

    bool requiresDownloadSelection() const;
    void validateDownloadSelection() const;
    bool hasEmptySyncSelection() const;

    bool excludes(const RelativePath &path) const;
    const std::optional<DownloadSelection> &effectiveSyncSelection() const;
    // What the profile syncs, in words: the summary of its effective
    // selection, or "All files in the local folder" without one.
    QString syncContentsSummary() const;
    bool includesInSync(const RelativePath &path) const;
    bool visitsForSync(const RelativePath &folder) const;

    QJsonObject toJson() const;
    // The same object written with its keys in field order.
    void writeJson(JsonWriter &out) const;
    // Raises SystemError with the decoder's wording on a malformed object.
    static Profile fromJson(const QJsonValue &value, const QString &codingPath);

    // All 13 fields; texts compare as Unicode text (canonically equivalent are equal).
    friend bool operator==(const Profile &a, const Profile &b);
};

} // namespace corvane
