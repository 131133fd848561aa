#pragma once

#include "model/Profile.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace corvane {

class AppModel;

// The top of the detail pane: "FOLDER SYNC", the profile's name, the
// account line, and the Start/Pause button, which toggles the profile.
//
// objectNames: "profileNameTitle", "accountLine", "toggleButton".
class DetailHeader final : public QWidget {
    Q_OBJECT

public:
    DetailHeader(AppModel &model, QWidget *parent = nullptr);

    void setProfile(const Profile &profile);

private:
    AppModel &m_model;
    QUuid m_id;
    QLabel *m_name;
    QLabel *m_account;
    QPushButton *m_toggle;
};

} // namespace corvane
