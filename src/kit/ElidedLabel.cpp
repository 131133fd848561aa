/*
 * Keeps the full name apart from the shown text, so that each new name, width or font cuts afresh
 * from the whole and a widened label regains its letters.
 */
#include "kit/ElidedLabel.h"

#include "kit/PlainText.h"

#include <QEvent>

namespace corvane::kit {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored keeps the shown text's own width from steering the layout, which in turn decides the
    // cut.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString &text)
{
    if (text == m_fullText && !this->text().isEmpty())
        return;
    m_fullText = text;
    showFitted();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // As narrow as "…" alone; the height of one line.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showFitted();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        showFitted();
}

void ElidedLabel::showFitted()
{
    const QString line = oneLine(m_fullText);
    const QString shown = elidedLine(m_fullText, font(), contentsRect().width());
    // Setting text invalidates the layout, so an unchanged cut is not set again during a resize.
    if (shown != text())
        setText(shown);
    setToolTip(shown == line ? QString() : plainTip(line));
}

} // namespace corvane::kit
