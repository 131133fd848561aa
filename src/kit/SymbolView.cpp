#include "kit/SymbolView.h"

#include "kit/Icons.h"
#include "kit/PaintedSymbol.h"

#include <QPainter>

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
    update();
}

void SymbolView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void SymbolView::setPixelSize(int size)
{
    if (size == m_pixelSize)
        return;
    m_pixelSize = size;
    updateGeometry();
    update();
}

void SymbolView::setAngle(double degrees)
{
    if (degrees == m_angle)
        return;
    m_angle = degrees;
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
    const QRectF box = rect();
    if (m_angle != 0) {
        painter.translate(box.center());
        painter.rotate(m_angle);
        painter.translate(-box.center());
    }
    paintSymbol(painter, box, *m_symbol, m_color, m_pixelSize);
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
