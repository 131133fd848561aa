#pragma once

#include "kit/TextStyle.h"

#include <QString>

class QLabel;
class QWidget;

namespace corvane::kit {

// Button, action and menu texts treat "&" as a mnemonic mark: a text made
// of data (a profile name) or a literal with "&" goes through this first.
QString mnemonicEscaped(const QString &text);

enum class LabelOption {
    none = 0,
    selectable = 1, // the user can select and copy the text
    wraps = 2,      // breaks into lines at the width it is given
};
Q_DECLARE_FLAGS(LabelOptions, LabelOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LabelOptions)

// A label that shows its text as plain text, never as rich text, in the
// given style and tone.
QLabel *plainLabel(const QString &text, TextStyle style, Tone tone = Tone::primary,
                   LabelOptions options = LabelOption::none, QWidget *parent = nullptr);

} // namespace corvane::kit
