#include "kit/TextStyle.h"

#include <QApplication>
#include <QWidget>

namespace corvane::kit {

int pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle: return 26;
    case TextStyle::title: return 22;
    case TextStyle::title2: return 17;
    case TextStyle::title3: return 15;
    case TextStyle::headline: return 13;
    case TextStyle::body: return 13;
    case TextStyle::callout: return 12;
    case TextStyle::subheadline: return 11;
    case TextStyle::footnote: return 10;
    case TextStyle::caption: return 10;
    case TextStyle::caption2: return 10;
    }
    return 13;
}

QFont font(TextStyle style, std::optional<Weight> weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize(style));
    const Weight chosen = weight.value_or(style == TextStyle::headline ? Weight::semibold : Weight::regular);
    switch (chosen) {
    case Weight::regular: font.setWeight(QFont::Normal); break;
    case Weight::medium: font.setWeight(QFont::Medium); break;
    case Weight::semibold: font.setWeight(QFont::DemiBold); break;
    case Weight::bold: font.setWeight(QFont::Bold); break;
    }
    return font;
}

QColor withAlpha(QColor color, double alpha)
{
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
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void applyTextStyle(QWidget *widget, TextStyle style, Tone tone, std::optional<Weight> weight)
{
    widget->setFont(font(style, weight));
    if (tone != Tone::primary)
        setTextColor(widget, toneColor(QApplication::palette(), tone));
}

} // namespace corvane::kit
