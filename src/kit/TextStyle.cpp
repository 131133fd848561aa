/*
 * Turns the text styles and tones into Qt fonts and palette colours. Size, weight and tracking
 * come from one constant table indexed by the style's enumeration value, and a compile-time check
 * holds the table and the enumeration together. applyTextStyle joins the two halves: the font
 * comes from font(), the colour from toneColor() by way of setTextColor().
 */
#include "kit/TextStyle.h"

#include <QApplication>
#include <QWidget>

#include <iterator>

namespace corvane::kit {

namespace {

// Sizes and letter spacing (tracking) in logical pixels.
struct Look {
    TextStyle style;
    int pixelSize;
    Weight weight;
    qreal tracking;
};

constexpr Look looks[] = {
    {TextStyle::largeTitle, 26, Weight::regular, 0},
    {TextStyle::title, 22, Weight::regular, 0},
    {TextStyle::title2, 17, Weight::regular, 0},
    {TextStyle::title3, 15, Weight::regular, 0},
    {TextStyle::headline, 13, Weight::semibold, 0},
    {TextStyle::body, 13, Weight::regular, 0},
    {TextStyle::callout, 12, Weight::regular, 0},
    {TextStyle::subheadline, 11, Weight::regular, 0},
    {TextStyle::footnote, 10, Weight::regular, 0},
    {TextStyle::caption, 10, Weight::regular, 0},
    {TextStyle::caption2, 10, Weight::regular, 0},
    {TextStyle::profileName, 30, Weight::semibold, 0},
    {TextStyle::emptyTitle, 28, Weight::semibold, 0},
    {TextStyle::figure, 24, Weight::medium, 0},
    {TextStyle::noLastUpload, 21, Weight::medium, 0},
    {TextStyle::lastUpload, 17, Weight::medium, 0},
    {TextStyle::fieldCaption, 9, Weight::semibold, 1},
    {TextStyle::sessionCaption, 9, Weight::medium, 1},
    {TextStyle::brandCaption, 9, Weight::semibold, 1.2},
    {TextStyle::listCaption, 10, Weight::semibold, 1.4},
    {TextStyle::pageCaption, 10, Weight::semibold, 1.5},
};

// One row a style, in the enumeration's order.
constexpr bool inOrder()
{
    // The loop finds rows out of place, the count below finds missing ones: pageCaption has the
    // value 20, so 21 rows are required. A style added after pageCaption has to replace it in that
    // count.
    for (std::size_t i = 0; i < std::size(looks); ++i) {
        if (looks[i].style != TextStyle(i))
            return false;
    }
    return std::size(looks) == std::size_t(TextStyle::pageCaption) + 1;
}
static_assert(inOrder());

const Look &lookOf(TextStyle style)
{
    // Needs no search or bounds check, because inOrder() has shown that each listed style's row
    // stands at its own index.
    return looks[std::size_t(style)];
}

} // namespace

int pixelSize(TextStyle style)
{
    return lookOf(style).pixelSize;
}

QFont font(TextStyle style, std::optional<Weight> weight)
{
    const Look &look = lookOf(style);
    // Starting from the application font keeps its family and other traits; setPixelSize replaces
    // a size given in points.
    QFont font = QApplication::font();
    font.setPixelSize(look.pixelSize);
    if (look.tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, look.tracking);
    // A weight passed in wins over the table's: headline with Weight::bold is bold at 13 pixels
    // instead of semibold.
    switch (weight.value_or(look.weight)) {
    case Weight::regular: font.setWeight(QFont::Normal); break;
    case Weight::medium: font.setWeight(QFont::Medium); break;
    case Weight::semibold: font.setWeight(QFont::DemiBold); break;
    case Weight::bold: font.setWeight(QFont::Bold); break;
    }
    return font;
}

QColor withAlpha(QColor color, double alpha)
{
    // Replaces the colour's alpha rather than scaling it: a colour at 0.5 given 0.35 ends at 0.35.
    color.setAlphaF(float(alpha));
    return color;
}

QColor toneColor(const QPalette &palette, Tone tone)
{
    const QColor text = palette.color(QPalette::WindowText);
    switch (tone) {
    case Tone::primary: return text;
    case Tone::secondary: return withAlpha(text, 0.55);
    case Tone::tertiary: return withAlpha(text, 0.35);
    case Tone::quaternary: return withAlpha(text, 0.2);
    }
    return text;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    // Changes a copy of the widget's palette, so its other roles stay as they are. Both text roles
    // are set because labels draw with WindowText, while input fields and item views draw with
    // Text.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void applyTextStyle(QWidget *widget, TextStyle style, Tone tone, std::optional<Weight> weight)
{
    widget->setFont(font(style, weight));
    // Primary leaves the palette alone, so a colour set earlier stays. The other tones start from
    // the application's palette, not the widget's, so applying one again gives the same colour.
    if (tone != Tone::primary)
        setTextColor(widget, toneColor(QApplication::palette(), tone));
}

} // namespace corvane::kit
