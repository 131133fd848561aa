#pragma once

#include "kit/RoundedPanel.h"

#include <QVBoxLayout>
#include <QWidget>

namespace corvane {

// The common style of the detail pane's cards: a vertical stack padded by 20
// on every side, on the base background in a rounded rectangle of radius 16
// outlined in the quaternary tone.
class CardFrame final : public kit::RoundedPanel {
    Q_OBJECT

public:
    explicit CardFrame(int spacing, QWidget *parent = nullptr);

    QVBoxLayout *stack() const { return m_stack; }

private:
    QVBoxLayout *m_stack;
};

} // namespace corvane
