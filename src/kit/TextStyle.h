#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <optional>

class QWidget;

namespace corvane::kit {

// The text styles of the windows. Sizes are logical pixels.
enum class TextStyle {
    largeTitle, // 26
    title,      // 22
    title2,     // 17
    title3,     // 15
    headline,   // 13, semibold
    body,       // 13
    callout,    // 12
    subheadline, // 11
    footnote,   // 10
    caption,    // 10
    caption2,   // 10
};

// How strongly text stands out: the palette's text colour, or the same at
// reduced opacity.
enum class Tone { primary, secondary, tertiary, quaternary };

enum class Weight { regular, medium, semibold, bold };

// The colours the windows give meaning to.
namespace colors {
inline const QColor teal{0x30, 0xB0, 0xC7};
inline const QColor orange{0xFF, 0x95, 0x00};
inline const QColor green{0x34, 0xC7, 0x59};
inline const QColor red{0xFF, 0x3B, 0x30};
inline const QColor blue{0x00, 0x7A, 0xFF};
} // namespace colors

int pixelSize(TextStyle style);

// The application font at the style's size; headline is semibold unless a
// weight is given.
QFont font(TextStyle style, std::optional<Weight> weight = std::nullopt);

// The palette's window-text colour at the tone's opacity.
QColor toneColor(const QPalette &palette, Tone tone);

// Gives the widget the style's font and, for a tone other than primary, or
// any explicit colour, that text colour in its palette.
void applyTextStyle(QWidget *widget, TextStyle style, Tone tone = Tone::primary,
                    std::optional<Weight> weight = std::nullopt);
void setTextColor(QWidget *widget, const QColor &color);

// A colour at the given opacity (0 to 1).
QColor withAlpha(QColor color, double alpha);

} // namespace corvane::kit
