#pragma once

#include "kit/TextStyle.h"

#include <QString>

class QFont;
class QLabel;
class QWidget;

namespace corvane::kit {

// Button, action and menu texts treat "&" as a mnemonic mark: a text made
// of data (a profile name) or a literal with "&" goes through this first.
QString mnemonicEscaped(const QString &text);

// A name as one line: every tab, line break and other control character
// becomes a space (a tab opens a menu entry's shortcut column, a line break
// a second line). For whatever puts a name into a menu, a window title or a
// one-line label; the stored name is not changed.
QString oneLine(const QString &text);

// The text as oneLine() makes it, cut at the end with "…" where it would be
// wider than width in font.
QString elidedLine(const QString &text, const QFont &font, int width);

// A tooltip, status tip or "What's This?" text that shows the text as it
// is: Qt shows such a text as rich text when it merely looks like markup.
QString plainTip(const QString &text);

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
