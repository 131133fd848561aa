#pragma once

#include <QWidget>

namespace corvane {

// What the detail column shows while no profile is selected: an icon tile,
// "Save locally. Ship automatically.", two lines on what Corvane does,
// "Create your first profile", and the two facts below it.
//
// objectNames: "emptyState", "createFirstProfileButton".
class EmptyState final : public QWidget {
    Q_OBJECT

public:
    explicit EmptyState(QWidget *parent = nullptr);

Q_SIGNALS:
    void createRequested();
};

} // namespace corvane
