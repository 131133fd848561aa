#pragma once

#include "model/Profile.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace corvane {

class AppModel;
class Notifications;
class PathText;

namespace kit {
class SymbolView;
}

// Where the files come from and where they go: the local folder with "Open
// in File Manager", the connector, and the server folder with its
// connection facts and "Edit sync contents…".
//
// objectNames: "routesCard", "localFolderPath", "openInFileManagerButton",
// "protocolLabel" (its symbol "protocolSymbol"), "portLabel",
// "remoteFolderPath", "editSyncContentsButton".
class RoutesCard final : public QWidget {
    Q_OBJECT

public:
    RoutesCard(AppModel &model, Notifications &notifications, QWidget *parent = nullptr);

    void setProfile(const Profile &profile);

    // The help text of "Edit sync contents…" for a profile.
    static QString syncContentsHelp(const Profile &profile);

private:
    AppModel &m_model;
    Notifications &m_notifications;
    QUuid m_id;
    QString m_localFolder;
    PathText *m_localPath;
    QLabel *m_protocol;
    kit::SymbolView *m_protocolSymbol;
    QLabel *m_port;
    PathText *m_remotePath;
    QPushButton *m_editContents;
};

} // namespace corvane
