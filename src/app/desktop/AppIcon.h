#pragma once

#include <QIcon>
#include <QImage>

namespace corvane {

// Corvane's own icon, painted: a teal rounded square with a white arrow
// pointing up and forward, from the local folder to the server. The build
// renders it into the PNG files the desktop entry names; the running
// program paints the same picture for its windows and its tray item.
QImage paintAppIcon(int size);
QIcon appIcon();

} // namespace corvane
