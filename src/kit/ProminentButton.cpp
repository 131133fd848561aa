#include "kit/ProminentButton.h"

#include <QPushButton>

namespace corvane::kit {

void makeProminent(QPushButton *button, const QColor &tint, int horizontal, int vertical)
{
    const QString fill = tint.name(QColor::HexArgb);
    const QString pressed = tint.darker(115).name(QColor::HexArgb);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                                         " border-radius: 6px; padding: %3px %4px; }"
                                         " QPushButton:pressed { background-color: %2; }"
                                         " QPushButton:focus { outline: none; }")
                              .arg(fill, pressed)
                              .arg(vertical)
                              .arg(horizontal));
    button->setProperty("tint", tint);
}

} // namespace corvane::kit
