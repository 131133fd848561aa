#pragma once

#include <QObject>

class QAction;
class QKeyEvent;

namespace corvane {

// Gives an action's shortcut to every window of the application: the main
// window and whatever is in front of it, a modal dialog, or a menu that no
// window owns (the tray's). Qt's own shortcut contexts stop short of that:
// a window shortcut sleeps while a dialog is active, and an application
// shortcut while a modal dialog blocks the widget that holds it or a popup
// menu has the keyboard.
//
// The key is taken before any window or shortcut sees it, so the action
// keeps its shortcut (menus show it beside the action) and is still the
// only thing bound to that key: it fires once per press, wherever the
// focus is. A disabled action lets the key through.
class EveryWindowShortcut final : public QObject {
public:
    explicit EveryWindowShortcut(QAction &action, QObject *parent = nullptr);
    ~EveryWindowShortcut() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool matches(const QKeyEvent &key) const;

    QAction &m_action;
};

} // namespace corvane
