#pragma once

#include <QColor>
#include <QUuid>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace corvane {

class AppModel;

// The main window's sidebar: the header with Corvane's icon, "SYNC
// PROFILES", one row per profile (folder, name, status title, status dot),
// whose selection is the model's selection both ways, and "New profile".
//
// objectNames: "sidebar", "profileList", "newProfileButton"; each row
// "profileRow" (property "profileId") with "profileName" (a
// kit::ElidedLabel: one line, cut with "…", the whole name in its tooltip),
// "profileStatusTitle" and "statusDot".
class Sidebar final : public QWidget {
    Q_OBJECT

public:
    explicit Sidebar(AppModel &model, QWidget *parent = nullptr);

    // The colour of a profile's status dot.
    static QColor dotColor(const AppModel &model, const QUuid &id);

    QListWidget *list() const { return m_list; }

    // Follow the model: the rows when profiles come or go, the texts and
    // dots when a status changes, the current row when the selection does.
    void rebuildRows();
    void refreshRows();
    void refreshRow(const QUuid &id);
    void showSelection();

Q_SIGNALS:
    void newProfileRequested();

private:
    void refreshItem(QListWidgetItem *item);

    AppModel &m_model;
    QListWidget *m_list;
};

} // namespace corvane
