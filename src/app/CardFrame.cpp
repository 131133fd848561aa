/*
 * Gives cards a rounded panel with a common inset around a vertical layout, and a one-pixel line
 * to separate their contents.
 */
#include "app/CardFrame.h"

#include "kit/TextStyle.h"

#include <QPainter>

namespace corvane {

namespace {

constexpr int padding = 20;
constexpr qreal radius = 16;

class Rule final : public QWidget {
public:
    explicit Rule(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The tone is looked up in the palette at each paint, so a changed palette takes effect
        // with the next repaint.
        painter.fillRect(rect(), kit::toneColor(palette(), kit::Tone::quaternary));
    }
};

} // namespace

CardFrame::CardFrame(int spacing, QWidget *parent)
    : kit::RoundedPanel(radius, kit::Tone::quaternary, parent), m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(padding, padding, padding, padding);
    m_stack->setSpacing(spacing);
}

QWidget *divider(QWidget *parent)
{
    return new Rule(parent);
}

} // namespace corvane
