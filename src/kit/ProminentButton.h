#pragma once

#include <QColor>

class QPushButton;

namespace corvane::kit {

// Gives a push button the prominent bordered look: filled with the tint,
// white text, rounded corners, its label padded by horizontal and vertical
// logical pixels. Calling it again changes the tint. With the keyboard
// focus it shows a ring in the text colour.
void makeProminent(QPushButton *button, const QColor &tint, int horizontal = 8, int vertical = 5);

// Gives a push button the look of a link: text only, in the colour, with a
// pointing hand, underlined under the mouse, ringed with the focus.
void makeLink(QPushButton *button, const QColor &color);

} // namespace corvane::kit
