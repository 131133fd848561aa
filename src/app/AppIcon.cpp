/*
 * Paints a rounded gradient tile with a white arrow at the pixel size asked for, and gathers such
 * pictures into one icon. Each size is drawn from the same proportions instead of being scaled
 * from one bitmap.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace corvane {

QImage paintAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Every coordinate is a fraction of the side: at 100 pixels the tile runs from 6 to 94 with
    // corners of radius 20.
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
    // The pen has a floor of 1.5: at 16 pixels the proportion alone would give 1.36.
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

QIcon appIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(paintAppIcon(size)));
    return icon;
}

} // namespace corvane
