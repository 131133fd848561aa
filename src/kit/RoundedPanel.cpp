#include "kit/RoundedPanel.h"

#include "kit/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane::kit {

RoundedPanel::RoundedPanel(qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius) {}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(path, palette().color(QPalette::Base));
    painter.setPen(QPen(withAlpha(palette().color(QPalette::WindowText), 0.12), 1));
    painter.drawPath(path);
}

} // namespace corvane::kit
