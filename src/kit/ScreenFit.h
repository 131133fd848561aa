#pragma once

#include <QSize>

class QWidget;

namespace corvane::kit {

// The size a window asks for, with its height capped to the available
// height of the screen it will show on (less room for a title bar), so a
// 770-pixel form still fits a 768-pixel screen; such forms scroll.
QSize fittedToScreen(const QWidget *window, QSize wanted);

} // namespace corvane::kit
