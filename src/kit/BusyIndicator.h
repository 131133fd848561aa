#pragma once

#include <QTimer>
#include <QWidget>

namespace corvane::kit {

// The small turning ring that stands for "working" beside a text such as
// "Connecting…" or "Testing…". It turns only while it is shown.
class BusyIndicator final : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(int pixelSize = 14, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_pixelSize;
    int m_step = 0;
    QTimer m_timer;
};

} // namespace corvane::kit
