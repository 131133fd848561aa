/*
 * Turns a symbol into a QIcon that renders itself on demand and stores no pixels. painted() and
 * tinted() differ in whether they pass a mask icon, and a null m_mask later sends pixmap() to
 * PaintedSymbol. paint() goes through pixmap() after scaling its rectangle to device pixels, and
 * both kinds of mark take their colour from ink().
 */
#include "kit/SymbolIconEngine.h"

#include "kit/PaintedSymbol.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace corvane::kit {

namespace {

// The mask's shape, every pixel in colour at the mask's own opacity.
QPixmap tintedMask(const QPixmap &mask, const QColor &colour)
{
    // The conversion guarantees an alpha channel, which the composition below depends on.
    QImage image = mask.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn weights the fill by the alpha already there: a half-opaque black pixel becomes
    // half-opaque colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    // The painter must let go of the image before it is moved from.
    painter.end();
    return QPixmap::fromImage(std::move(image));
}

} // namespace

SymbolIconEngine::SymbolIconEngine(Symbol symbol, const QIcon &mask, const QColor &tint)
    : m_symbol(symbol), m_mask(mask), m_tint(tint)
{
}

QIcon SymbolIconEngine::painted(Symbol symbol, const QColor &tint)
{
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(symbol, QIcon(), tint));
}

QIcon SymbolIconEngine::tinted(Symbol symbol, const QIcon &mask, const QColor &tint)
{
    return QIcon(new SymbolIconEngine(symbol, mask, tint));
}

QColor SymbolIconEngine::ink(QIcon::Mode mode) const
{
    const QPalette palette = QGuiApplication::palette();
    // Tested first, so that disabled wins even over a valid tint.
    if (mode == QIcon::Disabled)
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    return m_tint.isValid() ? m_tint : palette.color(QPalette::WindowText);
}

QPixmap SymbolIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State)
{
    if (size.isEmpty())
        return QPixmap();
    // The ratio is 1.0 because size already counts device pixels. The mask is fetched in its
    // normal mode; ink() alone expresses the disabled state.
    if (!m_mask.isNull())
        return tintedMask(m_mask.pixmap(size, 1.0), ink(mode));
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    PaintedSymbol::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), m_symbol, ink(mode));
    painter.end();
    return pixmap;
}

void SymbolIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // A 16 by 16 rectangle at ratio 1.5 is rendered as 24 by 24 pixels.
    QPixmap drawn = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
}

QSize SymbolIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    return size;
}

QList<QSize> SymbolIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    if (!m_mask.isNull())
        return m_mask.availableSizes(mode, state);
    return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
}

QString SymbolIconEngine::iconName()
{
    return m_mask.isNull() ? QString() : m_mask.name();
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("CorvaneSymbol");
}

QIconEngine *SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(m_symbol, m_mask, m_tint);
}

} // namespace corvane::kit
