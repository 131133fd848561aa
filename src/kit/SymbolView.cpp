/*
 * Shows one symbol as a widget, drawing it directly when it stands still and from cached, already
 * turned pixmaps when it has an angle. The setters ignore an unchanged value; otherwise they drop
 * the cached frames where the change alters what those show, and schedule a repaint. paintEvent
 * then takes the direct path or asks frame() for the nearest step. Both paths end in paintSymbol,
 * which picks the kit's own painting or the icon.
 */
#include "kit/SymbolView.h"

#include "kit/Icons.h"
#include "kit/PaintedSymbol.h"

#include <QPainter>

#include <cmath>

namespace corvane::kit {

SymbolView::SymbolView(std::optional<Symbol> symbol, int pixelSize, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_pixelSize(pixelSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolView::setSymbol(Symbol symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_frames.clear();
    update();
}

void SymbolView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_frames.clear();
    update();
}

void SymbolView::setPixelSize(int size)
{
    if (size == m_pixelSize)
        return;
    m_pixelSize = size;
    m_frames.clear();
    updateGeometry();
    update();
}

void SymbolView::setAngle(double degrees)
{
    if (degrees == m_angle)
        return;
    m_angle = degrees;
    // Any other angle keeps the frames, since each belongs to a step of the turn and a new angle
    // only picks another one.
    if (degrees == 0)
        m_frames.clear(); // still again
    update();
}

QSize SymbolView::sizeHint() const
{
    return QSize(m_pixelSize, m_pixelSize);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    if (!m_symbol)
        return;
    QPainter painter(this);
    if (m_angle == 0) {
        paintSymbol(painter, rect(), *m_symbol, m_color, m_pixelSize);
        return;
    }
    // Subtracting the floor brings negative angles and several turns into 0 to 1: -90 gives -0.25
    // + 1 = 0.75, which is step 54 of 72. An angle of 359 rounds up to 72, and the remainder maps
    // that back to step 0.
    const double turns = m_angle / 360.0;
    const int step = int(std::lround((turns - std::floor(turns)) * kTurnSteps)) % kTurnSteps;
    painter.drawPixmap(0, 0, frame(step));
}

// Needs a symbol and a step from 0 to kTurnSteps - 1; paintEvent sees to both.
const QPixmap &SymbolView::frame(int step)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (m_frames.size() != kTurnSteps || m_framesSize != pixels) {
        m_frames = QList<QPixmap>(kTurnSteps);
        m_framesSize = pixels;
    }
    QPixmap &frame = m_frames[step];
    if (!frame.isNull())
        return frame;
    frame = QPixmap(pixels);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    const QRectF box = rect();
    // The calls act on the drawing in reverse order: the box's centre goes to the origin, the
    // symbol is turned there, and the centre goes back.
    painter.translate(box.center());
    painter.rotate(step * 360.0 / kTurnSteps);
    painter.translate(-box.center());
    paintSymbol(painter, box, *m_symbol, m_color, m_pixelSize);
    return frame;
}

void paintSymbol(QPainter &painter, const QRectF &box, Symbol symbol, const QColor &color, int pixelSize)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (PaintedSymbol::paints(symbol)) {
        PaintedSymbol::paint(painter, box, symbol, color);
    } else {
        const QSize size(pixelSize, pixelSize);
        const QPixmap pixmap = symbolIcon(symbol, color).pixmap(size, painter.device()->devicePixelRatioF());
        QRectF target(QPointF(0, 0), QSizeF(size));
        target.moveCenter(box.center());
        painter.drawPixmap(target, pixmap, pixmap.rect());
    }
    painter.restore();
}

} // namespace corvane::kit
