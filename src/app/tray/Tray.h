#pragma once

#include <QList>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUuid>

#include <functional>

class QAction;

namespace corvane {

class AppModel;
class MainWindow;

// Corvane's item in the system tray and its menu: "Open Corvane", then for
// each profile "name — status title" (selects it and opens the window) and
// "Pause name" or "Start name" (toggles it), or "No sync profiles", then
// "Quit Corvane". A name shows on one line, cut with "…" when it is long.
// The texts change in place as statuses and jobs change;
// the menu is rebuilt only when the list of profiles changes. Clicking the
// icon opens the same menu.
//
// objectNames: "trayMenu", "trayOpenAction", "trayNoProfiles",
// "trayStatusAction" and "trayToggleAction" (each with the property
// "profileId"), and the window's "quitAction".
class Tray final : public QObject {
    Q_OBJECT

public:
    Tray(AppModel &model, MainWindow &window, QObject *parent = nullptr);

    // Shows the icon; whether a tray shows it is up to the desktop.
    void show();
    // Whether a system tray shows the icon: closing the window then keeps
    // the process.
    bool shown() const;

    // For tests: what answers whether the desktop has a system tray (by
    // default QSystemTrayIcon::isSystemTrayAvailable()).
    void setTrayAvailability(std::function<bool()> available);

    QMenu *menu() { return &m_menu; }
    QSystemTrayIcon *icon() { return &m_icon; }

    // The menu's entries as shown, top to bottom ("" for a separator).
    QStringList texts() const;

Q_SIGNALS:
    // A system tray came or went while the icon is shown. Qt tells nothing
    // of it, so the tray is looked for every few seconds.
    void shownChanged(bool shown);

private:
    struct Pair {
        QUuid id;
        QAction *status;
        QAction *toggle;
        // The name as last shown, and what it was made from: a status
        // changes several times per uploaded file, the name seldom.
        QString nameFrom;
        QString shownName;
    };

    void rebuild();
    void refresh();
    void refreshPair(QUuid id);
    void showPair(Pair &pair);
    void openProfile(QUuid id);
    void checkShown();

    AppModel &m_model;
    MainWindow &m_window;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
    QList<Pair> m_pairs;
    std::function<bool()> m_trayAvailable;
    QTimer m_trayWatch;
    bool m_shown = false;
};

} // namespace corvane
