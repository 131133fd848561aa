#include "app/CardFrame.h"

#include "kit/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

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
        painter.fillRect(rect(), kit::toneColor(palette(), kit::Tone::quaternary));
    }
};

} // namespace

CardFrame::CardFrame(int spacing, QWidget *parent) : QWidget(parent), m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(padding, padding, padding, padding);
    m_stack->setSpacing(spacing);
}

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, palette().color(QPalette::Base));
    painter.setPen(QPen(kit::toneColor(palette(), kit::Tone::quaternary), 1));
    painter.drawPath(shape);
}

QWidget *divider(QWidget *parent)
{
    return new Rule(parent);
}

} // namespace corvane
