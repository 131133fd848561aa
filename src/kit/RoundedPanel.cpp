#include "kit/RoundedPanel.h"

#include "kit/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane::kit {

RoundedPanel::RoundedPanel(qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius) {}

RoundedPanel::RoundedPanel(qreal radius, Tone outline, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_outline(outline)
{
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(path, palette().color(QPalette::Base));
    const QColor outline =
        m_outline ? toneColor(palette(), *m_outline) : withAlpha(palette().color(QPalette::WindowText), 0.12);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(path);
}

} // namespace corvane::kit
