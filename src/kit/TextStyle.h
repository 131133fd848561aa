#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <optional>

class QWidget;

namespace corvane::kit {

// The text styles of the windows: the system's styles from the large title
// down to the captions, then the windows' own display texts and small
// capital captions. Each one's size, weight and tracking stand in one table
// (TextStyle.cpp).
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
    // The display texts: the detail header's profile name, the empty
    // state's title, a status card figure and its last upload ("—", or a
    // relative time).
    profileName,
    emptyTitle,
    figure,
    noLastUpload,
    lastUpload,
    // The small capital captions: over a route or a figure, beside the
    // activity's heading, under the sidebar's name, over its list, and over
    // the detail header.
    fieldCaption,
    sessionCaption,
    brandCaption,
    listCaption,
    pageCaption,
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

// The application font at the style's size, weight (unless one is given)
// and letter spacing.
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
