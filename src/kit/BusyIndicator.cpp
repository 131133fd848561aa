#include "kit/BusyIndicator.h"

#include "kit/TextStyle.h"

#include <QPainter>

namespace corvane::kit {

namespace {
constexpr int stepsPerTurn = 12;
}

BusyIndicator::BusyIndicator(int pixelSize, QWidget *parent) : QWidget(parent), m_pixelSize(pixelSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % stepsPerTurn;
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
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const QPointF centre = QRectF(rect()).center();
    const qreal outer = side / 2 - 0.5;
    const qreal inner = outer * 0.45;
    const QColor ink = palette().color(QPalette::WindowText);
    for (int i = 0; i < stepsPerTurn; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade.
        const int age = (m_step - i + stepsPerTurn) % stepsPerTurn;
        painter.setPen(QPen(withAlpha(ink, 0.85 - age * 0.06), std::max(1.5, side / 9), Qt::SolidLine,
                            Qt::RoundCap));
        painter.save();
        painter.translate(centre);
        painter.rotate(i * 360.0 / stepsPerTurn);
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + 1));
        painter.restore();
    }
}

} // namespace corvane::kit
