#include "app/process/EveryWindowShortcut.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>

namespace corvane {

EveryWindowShortcut::EveryWindowShortcut(QAction &action, QObject *parent) : QObject(parent), m_action(action)
{
    QCoreApplication::instance()->installEventFilter(this);
}

EveryWindowShortcut::~EveryWindowShortcut()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool EveryWindowShortcut::matches(const QKeyEvent &key) const
{
    const QKeySequence shortcut = m_action.shortcut();
    return m_action.isEnabled() && shortcut.count() == 1 && shortcut[0] == key.keyCombination();
}

bool EveryWindowShortcut::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto &key = static_cast<const QKeyEvent &>(*event);
    if (!matches(key))
        return QObject::eventFilter(watched, event);
    // Claiming the override keeps the key from Qt's shortcuts, whose
    // contexts would drop it; the key press that follows comes here too.
    event->accept();
    if (type == QEvent::KeyPress && !key.isAutoRepeat())
        m_action.trigger();
    return true;
}

} // namespace corvane
