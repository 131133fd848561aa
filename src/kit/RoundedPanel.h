#pragma once

#include "kit/TextStyle.h"

#include <QWidget>

#include <optional>

namespace corvane::kit {

// A plain container drawn as a rounded rectangle on the palette's control
// background (Base), for grouped form sections, list areas and cards. Its
// outline is a faint line in the window text, or the given tone.
class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    explicit RoundedPanel(qreal radius = 10, QWidget *parent = nullptr);
    RoundedPanel(qreal radius, Tone outline, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRegion plainInterior() const;

    qreal m_radius;
    std::optional<Tone> m_outline;
};

} // namespace corvane::kit
