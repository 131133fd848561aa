#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace corvane::screens {

// The folder the screenshots go to: the program's first argument.
QString outputFolder(const QStringList &arguments);

// Lets the event loop run for ms, so that windows are laid out, painted and
// results of background work have arrived.
void settle(int ms = 300);

// Waits (running the event loop) until done() holds or timeoutMs passes.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000);

// Saves what the screen shows inside the frame of window (title bar and any
// dialog over it included) as folder/name.png, with a margin around it.
// Returns false when the picture could not be taken or written.
bool shoot(const QWidget &window, const QString &folder, const QString &name, int margin = 16);

} // namespace corvane::screens
