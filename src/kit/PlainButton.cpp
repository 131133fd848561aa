/*
 * Builds a push button with autoDefault switched off, which Qt otherwise turns on for buttons
 * inside a dialog.
 */
#include "kit/PlainButton.h"

#include <QPushButton>

namespace corvane::kit {

QPushButton *plainButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

} // namespace corvane::kit
