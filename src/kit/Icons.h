#pragma once

#include "kit/Symbol.h"

#include <QIcon>
#include <QString>

class QAbstractButton;
class QAction;
class QMessageBox;

namespace corvane::kit {

// The property in which every widget or action that shows a symbol keeps the
// symbol's name, so that tests can check names instead of pixels.
inline constexpr char symbolProperty[] = "symbol";

// Makes the system's icon themes reachable: the icon folders of the data
// paths, the Adwaita theme as fallback, "hicolor" where no theme is set.
// Call once, after the QApplication exists.
void installIconTheme();

// The icon for a symbol of the windows: the painted symbol where the kit
// paints it, else the theme's monochrome (symbolic) icon for it, else a
// painted stand-in, so it is never null. Every one is a flat mark in color (the
// palette's text colour when invalid), drawn at the device pixel size asked.
QIcon symbolIcon(Symbol symbol, const QColor &color = QColor());

// The name of the theme's monochrome icon that stands for a symbol
// ("user-trash-symbolic.symbolic"), or an empty text for a painted one.
QString themeIconName(Symbol symbol);

// Sets the icon and records the symbol's name in symbolProperty.
void setSymbol(QAbstractButton *button, Symbol symbol, const QColor &color = QColor());
void setSymbol(QAction *action, Symbol symbol, const QColor &color = QColor());
// The message box's icon, in place of the style's full-colour one.
void setSymbol(QMessageBox *box, Symbol symbol, const QColor &color = QColor());

} // namespace corvane::kit
