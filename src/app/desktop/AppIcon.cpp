#include "app/desktop/AppIcon.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace corvane {

QImage paintAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal s = size;
    const QRectF tile(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    QPainterPath square;
    square.addRoundedRect(tile, s * 0.2, s * 0.2);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, QColor(0x3C, 0xC4, 0xD9));
    fill.setColorAt(1, QColor(0x24, 0x96, 0xAB));
    painter.fillPath(square, fill);

    // The arrow: a shaft from the lower left to the upper right and an open
    // head at its tip.
    QPen pen(Qt::white, std::max(1.5, s * 0.085), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const QPointF from(s * 0.33, s * 0.67);
    const QPointF tip(s * 0.67, s * 0.33);
    painter.drawLine(from, tip);
    QPainterPath head;
    head.moveTo(s * 0.40, s * 0.33);
    head.lineTo(tip);
    head.lineTo(s * 0.67, s * 0.60);
    painter.drawPath(head);
    return image;
}

namespace {

// Paints the icon at the size asked for, when it is asked for: a window or
// tray item that shows it small never pays for the large sizes.
class AppIconEngine final : public QIconEngine {
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return QPixmap();
        auto cached = m_painted.constFind(side);
        if (cached == m_painted.cend())
            cached = m_painted.insert(side, QPixmap::fromImage(paintAppIcon(side)));
        return *cached;
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap scaled = pixmap(size * scale, mode, state);
        scaled.setDevicePixelRatio(scale);
        return scaled;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : kSizes)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine *clone() const override { return new AppIconEngine(*this); }

private:
    // The sizes a window manager may ask for by listing them.
    static constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    QHash<int, QPixmap> m_painted;
};

} // namespace

QIcon appIcon()
{
    return QIcon(new AppIconEngine); // the icon owns its engine
}

} // namespace corvane
