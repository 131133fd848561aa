#pragma once

#include "editor/RemoteBrowserRow.h"
#include "model/Profile.h"
#include "model/RelativePath.h"
#include "transport/RemoteEntry.h"
#include "transport/TransferControl.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <set>

namespace corvane {

// The picker's view of a profile's server tree, one folder level at a time.
// A folder is listed when it is first opened and every listing is kept;
// in sync-contents mode (includeLocal) the items that exist only in the
// local folder are merged into every listing.
//
// Lives on the main thread: every operation is called there and every
// change is announced there. Each listing runs on a background task with
// its own TransferControl and is applied on the main thread after that
// handle's check, so a cancelled listing stores nothing.
class RemoteBrowserModel final : public QObject {
    Q_OBJECT

public:
    using Listings = PathMap<QList<RemoteEntry>>;
    using Paths = std::set<RelativePath>;
    using ErrorTexts = PathMap<QString>;

    // Starts with nothing listed and only the remote folder ("") expanded;
    // lists nothing by itself.
    RemoteBrowserModel(Profile profile, QString password, bool includeLocal = false, QObject *parent = nullptr);
    // Stops the listings still under way; their results are dropped.
    ~RemoteBrowserModel() override;

    // The last successful listing of each folder, folders first, each group
    // in file-manager order; "" is the remote folder itself.
    const Listings &children() const { return m_children; }
    // Folders shown open.
    const Paths &expanded() const { return m_expanded; }
    // Folders whose listing is under way.
    const Paths &loading() const { return m_loading; }
    // The error text of each folder whose last listing failed or was refused.
    const ErrorTexts &errors() const { return m_errors; }
    const Profile &profile() const { return m_profile; }
    bool includeLocal() const { return m_includeLocal; }

    // The visible rows: a pre-order walk from the remote folder through the
    // listings held, descending only into expanded folders. Computed afresh
    // on each call.
    QList<RemoteBrowserRow> rows() const;

    // Starts listing the folder at path and returns at once; does nothing
    // while that folder is being listed.
    void load(const QString &path = QString());
    // Collapses an expanded folder (its listing stays), or expands a
    // collapsed one and lists it when it holds no listing yet.
    void toggle(const QString &path);
    // Stops every listing under way. Each then ends storing nothing.
    void cancel();

    // Folders deeper than this many components are never listed.
    static constexpr int maximumDepth = 127;

Q_SIGNALS:
    // One signal per published field. They are emitted on the main thread
    // after the whole change is made, so a view that reads the model from
    // any of them sees it consistent. rows() follows children and expanded.
    void childrenChanged();
    void expandedChanged();
    void loadingChanged();
    void errorsChanged();

private:
    struct Outcome;

    bool localOnlyDirectory(const QString &path) const;
    void finish(const RelativePath &path, const std::shared_ptr<TransferControl> &control, const Outcome &outcome);

    Profile m_profile;
    QString m_password;
    bool m_includeLocal;

    Listings m_children;
    Paths m_expanded;
    Paths m_loading;
    ErrorTexts m_errors;
    PathMap<std::shared_ptr<TransferControl>> m_controls;
};

} // namespace corvane
