#include "kit/RoundedPanel.h"

#include "kit/TextStyle.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace corvane::kit {

RoundedPanel::RoundedPanel(qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius) {}

RoundedPanel::RoundedPanel(qreal radius, Tone outline, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_outline(outline)
{
}

QRegion RoundedPanel::plainInterior() const
{
    // Inside the one-pixel outline and clear of the corners' curves.
    const int corner = qCeil(m_radius) + 2;
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    return QRegion(inside.adjusted(0, corner, 0, -corner)) + QRegion(inside.adjusted(corner, 0, -corner, 0));
}

void RoundedPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // A repaint of what lies on the panel (a label changing its text)
    // mostly falls where the panel is plain Base: only that is filled.
    if ((event->region() - plainInterior()).isEmpty()) {
        for (const QRect &part : event->region())
            painter.fillRect(part, palette().color(QPalette::Base));
        return;
    }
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
