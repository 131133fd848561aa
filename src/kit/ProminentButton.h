#pragma once

#include <QColor>

class QPushButton;

namespace corvane::kit {

// Gives a push button the prominent bordered look: filled with the tint,
// white text, rounded corners, its label padded by horizontal and vertical
// logical pixels. Calling it again changes the tint.
void makeProminent(QPushButton *button, const QColor &tint, int horizontal = 8, int vertical = 5);

} // namespace corvane::kit
