#pragma once

#include <QWidget>

namespace corvane::kit {

// A plain container drawn as a rounded rectangle on the palette's control
// background (Base), for grouped form sections and list areas.
class RoundedPanel final : public QWidget {
    Q_OBJECT

public:
    explicit RoundedPanel(qreal radius = 10, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
};

} // namespace corvane::kit
