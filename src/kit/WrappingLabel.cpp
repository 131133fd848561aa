/*
 * Remembers the heights QLabel works out for each width. heightForWidth drops them when the
 * label's shape differs from the one last measured, and changeEvent drops them for changes that
 * the shape does not hold, such as the font.
 */
#include "kit/WrappingLabel.h"

#include <QEvent>

namespace corvane::kit {

WrappingLabel::WrappingLabel(QWidget *parent) : QLabel(parent)
{
    setWordWrap(true);
}

WrappingLabel::Shape WrappingLabel::shape() const
{
    return {text(), textFormat(), alignment(), indent(), margin(), contentsMargins(), wordWrap()};
}

int WrappingLabel::heightForWidth(int width) const
{
    Shape now = shape();
    // QLabel's setters, setText among them, are not virtual, so changes are noticed here by
    // comparison.
    if (now != m_measured) {
        m_measured = std::move(now);
        m_heights.clear();
    }
    if (const std::optional<int> height = m_heights.find(width))
        return *height;
    const int height = QLabel::heightForWidth(width);
    m_heights.store(width, height);
    return height;
}

void WrappingLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        m_heights.clear();
        break;
    default:
        break;
    }
}

} // namespace corvane::kit
