#include "kit/ProminentButton.h"

#include <QPushButton>

namespace corvane::kit {

namespace {

// The focus ring of a prominent button: the text colour, which stands out
// from any tint, drawn inside the button's edge in place of as much padding,
// so that the button keeps its size with or without the focus.
constexpr int ring = 2;

} // namespace

void makeProminent(QPushButton *button, const QColor &tint, int horizontal, int vertical)
{
    const QString fill = tint.name(QColor::HexArgb);
    const QString pressed = tint.darker(115).name(QColor::HexArgb);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white;"
                                         " border: %5px solid transparent; border-radius: 6px; padding: %3px %4px; }"
                                         " QPushButton:pressed { background-color: %2; }"
                                         " QPushButton:focus { outline: none; border-color: palette(text); }")
                              .arg(fill, pressed)
                              .arg(qMax(0, vertical - ring))
                              .arg(qMax(0, horizontal - ring))
                              .arg(ring));
    button->setProperty("tint", tint);
}

void makeLink(QPushButton *button, const QColor &color)
{
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // A thin ring in the highlight colour shows the focus; unfocused it is
    // there but transparent, so the text does not move.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid transparent; border-radius: 3px;"
                                         " padding: 0; text-align: left; }"
                                         " QPushButton:hover { text-decoration: underline; }"
                                         " QPushButton:focus { outline: none; border-color: palette(highlight); }")
                              .arg(color.name()));
}

} // namespace corvane::kit
