/*
 * Prepares text for widgets that would otherwise read parts of it as mnemonics, markup or line
 * breaks, and builds labels that show it literally.
 */
#include "kit/PlainText.h"

#include "kit/WrappingLabel.h"

#include <QFontMetrics>
#include <QLabel>

namespace corvane::kit {

QString mnemonicEscaped(const QString &text)
{
    QString escaped = text;
    // "R&D" becomes "R&&D", which Qt shows with a single ampersand.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

QString oneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        // Going by Unicode category catches U+2028 and U+2029 as well as tab and newline.
        // Replacement is one for one, so the length stays the same.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return line;
}

QString elidedLine(const QString &text, const QFont &font, int width)
{
    return QFontMetrics(font).elidedText(oneLine(text), Qt::ElideRight, width);
}

// Empty text stays empty, because Qt shows no tooltip for it; a wrapped one would no longer be
// empty.
QString plainTip(const QString &text)
{
    // Always rich text then, every character escaped, spaces and line
    // breaks kept as they are.
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QLabel *plainLabel(const QString &text, TextStyle style, Tone tone, LabelOptions options, QWidget *parent)
{
    const bool wraps = options.testFlag(LabelOption::wraps);
    QLabel *label = wraps ? new WrappingLabel(parent) : new QLabel(parent);
    // Set before the text, so that the default automatic format never examines it for markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    applyTextStyle(label, style, tone);
    if (options.testFlag(LabelOption::selectable)) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setCursor(Qt::IBeamCursor);
    }
    label->setWordWrap(wraps);
    return label;
}

} // namespace corvane::kit
