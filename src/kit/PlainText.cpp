#include "kit/PlainText.h"

#include <QLabel>

namespace corvane::kit {

QString mnemonicEscaped(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

QLabel *plainLabel(const QString &text, TextStyle style, Tone tone, LabelOptions options, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    applyTextStyle(label, style, tone);
    if (options.testFlag(LabelOption::selectable)) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setCursor(Qt::IBeamCursor);
    }
    label->setWordWrap(options.testFlag(LabelOption::wraps));
    return label;
}

} // namespace corvane::kit
