/*
 * Paints a ring of fading spokes and turns it by a timer. Each timeout moves the step on by one,
 * wrapping at busySteps, and asks for a repaint that draws the ring at that step. Showing the
 * widget starts the timer and hiding it stops it, so the ring later resumes from the step it had.
 */
#include "kit/BusyIndicator.h"

#include "kit/TextStyle.h"

#include <QPainter>

namespace corvane::kit {

void paintBusyRing(QPainter &painter, const QRectF &box, int step, const QColor &ink, qreal penWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal outer = std::min(box.width(), box.height()) / 2 - 0.5;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < busySteps; ++i) {
        // Adding busySteps keeps the remainder from going negative: at step 2, spoke 11 has age 3
        // and opacity 0.67, and the oldest, age 11, still has 0.19.
        const int age = (step - i + busySteps) % busySteps;
        painter.setPen(QPen(withAlpha(ink, 0.85 - age * 0.06), penWidth, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.translate(box.center());
        painter.rotate(i * 360.0 / busySteps);
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + 1));
        painter.restore();
    }
    painter.restore();
}

BusyIndicator::BusyIndicator(int pixelSize, QWidget *parent) : QWidget(parent), m_pixelSize(pixelSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(busyStepTime);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % busySteps;
        update();
    });
}

QSize BusyIndicator::sizeHint() const
{
    return QSize(m_pixelSize, m_pixelSize);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal side = std::min(width(), height());
    paintBusyRing(painter, QRectF(rect()), m_step, palette().color(QPalette::WindowText), std::max(1.5, side / 9));
}

} // namespace corvane::kit
