/*
 * Makes the two kinds of horizontal line, a styled frame and a flat one-pixel widget; a parent, if
 * given, owns the line.
 */
#include "kit/Divider.h"

#include "kit/TextStyle.h"

#include <QFrame>
#include <QPainter>

namespace corvane::kit {

namespace {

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
        // The colour is taken from the palette at each paint, so nothing stored goes stale when
        // the palette changes.
        painter.fillRect(rect(), toneColor(palette(), Tone::quaternary));
    }
};

} // namespace

QFrame *sectionDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QWidget *rule(QWidget *parent)
{
    return new Rule(parent);
}

} // namespace corvane::kit
