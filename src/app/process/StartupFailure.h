#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace corvane {

// A start that ends before the main window, told where the user looks: on
// standard error always and, when a display is available, in a message box
// too, since a launch from the desktop has no terminal.

// Whether a Qt application can show a window under this environment:
// the platform that QT_QPA_PLATFORM names (an X or Wayland one only with
// its display named), else X or Wayland with its display named. Decided
// without making a Qt application, which ends the process where no
// platform can start.
bool displayAvailable(const QProcessEnvironment &environment);

// The box: plain text, titled "Corvane", with the reason and the data
// folder. Needs a QApplication; returns when the user has closed it.
void showStartupFailure(const QString &reason, const QString &folder);

// Before any Qt application exists: prints the reason and, when a display
// is available, shows the box under a QApplication made for it. Returns
// the exit status, 1.
int failStartup(int &argc, char **argv, const QString &reason, const QString &folder);

} // namespace corvane
