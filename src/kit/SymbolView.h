#pragma once

#include "kit/Symbol.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;
class QRectF;

namespace corvane::kit {

// Draws the symbol pixelSize logical pixels large, centred in box, as a
// SymbolView shows it: painted where the kit paints it, else the theme
// icon's pixmap at the painter's device pixel ratio.
void paintSymbol(QPainter &painter, const QRectF &box, Symbol symbol, const QColor &color, int pixelSize);

// One symbol drawn at a size in logical pixels, in a colour, turned about its
// centre by an angle: painted where the kit paints the symbol, else the theme
// icon. The symbol's name is kept in the "symbol" property; a view without
// a symbol draws nothing.
//
// A turning symbol is shown in kTurnSteps steps per turn, each step drawn
// once into a frame that is kept while it turns (a turning symbol is redrawn
// many times a second); a still one is drawn as it is.
class SymbolView final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol)

public:
    explicit SymbolView(std::optional<Symbol> symbol = std::nullopt, int pixelSize = 16, QWidget *parent = nullptr);

    // The symbol's name, empty without one.
    QString symbol() const { return m_symbol ? symbolName(*m_symbol) : QString(); }
    QColor color() const { return m_color; }
    int pixelSize() const { return m_pixelSize; }
    // Degrees, clockwise on screen.
    double angle() const { return m_angle; }

    void setSymbol(Symbol symbol);
    void setColor(const QColor &color);
    void setPixelSize(int size);
    void setAngle(double degrees);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kTurnSteps = 72;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QPixmap &frame(int step);

    std::optional<Symbol> m_symbol;
    QColor m_color;
    int m_pixelSize;
    double m_angle = 0;
    // The frames of the turning symbol drawn so far, by step; null where not
    // drawn yet. Dropped when anything they show changes.
    QList<QPixmap> m_frames;
    QSize m_framesSize; // in device pixels
};

} // namespace corvane::kit
