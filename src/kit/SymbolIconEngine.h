#pragma once

#include "kit/Symbol.h"

#include <QColor>
#include <QIcon>
#include <QIconEngine>
#include <QString>

namespace corvane::kit {

// The icon engine of every symbol of the windows: one flat mark in one
// colour, drawn anew at the device pixel size it is asked for, so that it
// stays sharp at any scale. The mark is either painted by PaintedSymbol or
// taken from a monochrome theme icon, whose shape is kept and whose colour
// is replaced by the tint. An invalid tint stands for the palette's text
// colour at the moment of drawing; a disabled icon takes the palette's
// disabled text colour.
class SymbolIconEngine final : public QIconEngine {
public:
    static QIcon painted(Symbol symbol, const QColor &tint);
    static QIcon tinted(Symbol symbol, const QIcon &mask, const QColor &tint);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override { return false; }
    QString key() const override;
    QIconEngine *clone() const override;

private:
    SymbolIconEngine(Symbol symbol, const QIcon &mask, const QColor &tint);
    QColor ink(QIcon::Mode mode) const;

    Symbol m_symbol;
    QIcon m_mask; // null for a painted symbol
    QColor m_tint;
};

} // namespace corvane::kit
