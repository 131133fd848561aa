#pragma once

#include <QIcon>
#include <QString>

class QAbstractButton;
class QAction;

namespace corvane::kit {

// The property in which every widget or action that shows a symbol keeps the
// symbol's name, so that tests can check names instead of pixels.
inline constexpr char symbolProperty[] = "symbol";

// Makes the system's icon themes reachable: the icon folders of the data
// paths, the Adwaita theme as fallback, "hicolor" where no theme is set.
// Call once, after the QApplication exists.
void installIconTheme();

// The icon for a symbol name of the windows ("folder", "arrow.clockwise",
// "exclamationmark.circle", ...): the painted symbol where the kit paints it,
// else the matching theme icon, else a painted stand-in, so it is never null.
// color tints painted symbols; theme icons keep their own colours.
QIcon symbolIcon(const QString &symbol, const QColor &color = QColor());

// The theme icon name that stands for a symbol, or an empty text.
QString themeIconName(const QString &symbol);

// Sets the icon and records the symbol name in symbolProperty.
void setSymbol(QAbstractButton *button, const QString &symbol, const QColor &color = QColor());
void setSymbol(QAction *action, const QString &symbol, const QColor &color = QColor());

} // namespace corvane::kit
