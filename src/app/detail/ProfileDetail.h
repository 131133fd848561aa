#pragma once

#include "model/Profile.h"

#include <QScrollArea>

class QLabel;

namespace corvane {

class ActivityCard;
class AppModel;
class DetailHeader;
class Notifications;
class RoutesCard;
class StatusCard;

// The detail pane of the selected profile: a vertical scroll area holding
// one column at most 1100 wide, centred, padded by 32: the header, the
// status card, the routes card, the activity card and the footer. It keeps
// no profile data: display() reads the model's current copy and status.
//
// objectNames: "profileDetail", "detailFooter"; the sections list theirs.
class ProfileDetail final : public QScrollArea {
    Q_OBJECT

public:
    ProfileDetail(AppModel &model, Notifications &notifications, QWidget *parent = nullptr);

    void display(const Profile &profile);
    // Only what follows the status: the status card and the activity card
    // of the profile displayed.
    void displayStatus();
    const QUuid &profileId() const { return m_id; }

    // What the footer says closing the window does: keep Corvane in the
    // system tray (the default), or quit it where the desktop has no tray.
    void setClosingKeepsRunning(bool keepsRunning);

    StatusCard *statusCard() const { return m_status; }
    ActivityCard *activityCard() const { return m_activity; }

private:
    AppModel &m_model;
    QUuid m_id;
    DetailHeader *m_header;
    StatusCard *m_status;
    RoutesCard *m_routes;
    ActivityCard *m_activity;
    QLabel *m_footer;
};

} // namespace corvane
