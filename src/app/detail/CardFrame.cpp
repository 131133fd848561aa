/*
 * Gives a card its rounded panel and padded vertical stack; the caller chooses the stack's spacing
 * and adds the content through stack().
 */
#include "app/detail/CardFrame.h"

#include "kit/TextStyle.h"

namespace corvane {

namespace {

constexpr int padding = 20;
constexpr qreal radius = 16;

} // namespace

CardFrame::CardFrame(int spacing, QWidget *parent)
    : kit::RoundedPanel(radius, kit::Tone::quaternary, parent), m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(padding, padding, padding, padding);
    m_stack->setSpacing(spacing);
}

} // namespace corvane
