#pragma once

#include "model/Fingerprint.h"
#include "model/Profile.h"
#include "model/SavedState.h"
#include "transport/RemoteChange.h"
#include "transport/RemoteEntry.h"
#include "transport/TransferControl.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// Seconds between 1970-01-01 and 2001-01-01 (UTC): server dates are kept
// relative to 2001, fingerprints' modification times relative to 1970.
inline constexpr double kReferenceDateOffset = 978307200.0;

// Every server operation goes through this: a profile, its password and the
// cancellation handle of the job, listing or test it serves. Each operation
// runs /usr/bin/curl synchronously, once per request.
//
// Paths are relative paths below the profile's remote (and local) folder.
class FTPTransport {
public:
    struct Option {
        QString name;
        std::optional<QString> value;
    };
    using Report = std::function<void(const QString &)>;
    using Installed = std::function<void(const QString &path, const Fingerprint &fingerprint)>;

    FTPTransport(Profile profile, QString password, std::shared_ptr<TransferControl> control);

    const Profile &profile() const { return m_profile; }
    const QString &password() const { return m_password; }
    const std::shared_ptr<TransferControl> &control() const { return m_control; }

    // curl runner
    QByteArray run(const QString &path, bool directory = false, const QList<Option> &options = {}) const;
    static QString quote(const QString &value);
    // The configuration text run() feeds to curl for this request, one option
    // a line, ending with a line feed. Raises the URL's and quote()'s refusals.
    QString configuration(const QString &path, bool directory = false, const QList<Option> &options = {}) const;

    // URLs and names
    QString url(const QString &path, bool directory = false) const;
    static bool validName(const QString &name);

    // Folder listings
    QList<RemoteEntry> list(const QString &path = QString()) const;
    static QList<RemoteEntry> parseMLSD(const QString &text);
    static QList<RemoteEntry> parseLIST(const QString &text);
    int test() const;

    // Server dates (seconds since 2001)
    static std::optional<RemoteDate> parseFTPDate(const QString &value);
    RemoteDate modificationDate(const QString &path) const;

    // Local paths and upload; safeLocalURL returns an absolute local path.
    QString safeLocalURL(const QString &path) const;
    void upload(const QString &path, const Fingerprint &fingerprint) const;

    // Initial download
    void downloadTree(const QString &path, int depth, const Report &report, const Installed &installed) const;

    // Server comparison
    static bool shouldOffer(RemoteDate remote, const Fingerprint &local, std::optional<RemoteDate> knownRemote);
    QList<RemoteChange> newerRemoteFiles(const Baseline &baseline, const RemoteDates &knownDates,
                                         const Report &report) const;

    // Replacing a local file with the server copy
    Fingerprint replaceLocal(const RemoteChange &change) const;

private:
    // Whether a LIST of the one name in the folder at path shows the entry
    // as a plain file: the check for a dot-entry that only MLSD shows.
    bool listsAsPlainFile(const QString &path, const RemoteEntry &entry) const;

    Profile m_profile;
    QString m_password;
    std::shared_ptr<TransferControl> m_control;
};

} // namespace corvane
