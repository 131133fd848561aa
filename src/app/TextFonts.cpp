/*
 * Builds pixel-sized fonts with optional letter spacing, and caption labels that use them.
 */
#include "app/TextFonts.h"

#include "kit/PlainText.h"

#include <QLabel>

namespace corvane {

QFont trackedFont(int pixelSize, kit::Weight weight, qreal tracking)
{
    QFont font = kit::font(kit::TextStyle::body, weight);
    font.setPixelSize(pixelSize);
    // Zero leaves the font's own spacing untouched.
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QLabel *captionLabel(const QString &text, int pixelSize, kit::Weight weight, qreal tracking, kit::Tone tone,
                     QWidget *parent)
{
    QLabel *label = kit::plainLabel(text, kit::TextStyle::caption, tone, kit::LabelOption::none, parent);
    // Set after the label is made, so that this font replaces the caption style's.
    label->setFont(trackedFont(pixelSize, weight, tracking));
    return label;
}

} // namespace corvane
