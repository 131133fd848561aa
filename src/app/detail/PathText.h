#pragma once

#include "kit/HeightForWidthCache.h"

#include <QTextEdit>

namespace corvane {

// A path shown verbatim, monospaced in the callout size, selectable, wrapped
// at word boundaries where it has them and anywhere else where it has none,
// and at most maxLines lines tall (the rest is cut; the wheel scrolls the
// page around it, never the path).
class PathText final : public QTextEdit {
    Q_OBJECT

public:
    static constexpr int maxLines = 3;

    explicit PathText(const QString &objectName, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    // The lines the path takes at a width, before the cap.
    int lineCountAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QString m_text;
    // The height at a width, laid out once per text and font: every layout
    // pass of the window asks again.
    mutable kit::HeightForWidthCache m_heights;
};

} // namespace corvane
