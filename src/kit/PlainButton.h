#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace corvane::kit {

// A push button that never becomes the dialog's default when it takes the
// focus: Return always presses the dialog's default button, whichever
// button has the focus.
QPushButton *plainButton(const QString &text, const QString &objectName, QWidget *parent = nullptr);

} // namespace corvane::kit
