#pragma once

#include <QUuid>
#include <QWidget>

class QListView;

namespace corvane {

class AppModel;
class SidebarModel;

// The main window's sidebar: the header with Corvane's icon, "SYNC
// PROFILES", one row per profile (folder, name, status title, status dot;
// see SidebarModel and SidebarRowDelegate), whose selection is the model's
// selection both ways, and "New profile".
//
// objectNames: "sidebar", "profileList", "newProfileButton".
class Sidebar final : public QWidget {
    Q_OBJECT

public:
    explicit Sidebar(AppModel &model, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }

    // Follow the model: the rows when profiles come or go, the texts and
    // dots when a status changes, the current row when the selection does.
    void rebuildRows();
    void refreshRow(const QUuid &id);
    void showSelection();

Q_SIGNALS:
    void newProfileRequested();

private:
    AppModel &m_model;
    SidebarModel *m_rows;
    QListView *m_list;
    // While set, the list follows the model's selection and hands nothing
    // back.
    bool m_followingSelection = false;
};

} // namespace corvane
