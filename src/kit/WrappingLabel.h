#pragma once

#include "kit/HeightForWidthCache.h"

#include <QLabel>

namespace corvane::kit {

// A label that breaks its text into lines, and measures the height of a
// text at a width once: QLabel lays the text out again for every height
// asked, and each layout pass of the window asks many times for a text
// that has not changed.
class WrappingLabel final : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // What besides the font (changeEvent) shapes the lines.
    struct Shape {
        QString text;
        Qt::TextFormat format = Qt::PlainText;
        Qt::Alignment alignment;
        int indent = 0;
        int margin = 0;
        QMargins contents;
        bool wraps = false;

        friend bool operator==(const Shape &, const Shape &) = default;
    };
    Shape shape() const;

    mutable Shape m_measured;
    mutable HeightForWidthCache m_heights;
};

} // namespace corvane::kit
