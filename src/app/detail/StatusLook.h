#pragma once

#include "engine/ProfileStatus.h"
#include "kit/Symbol.h"

#include <QColor>

namespace corvane {

// The colours in which the windows show how a profile stands, all decided
// here alike: a failed status first, whether or not the profile has a job,
// then a profile with a job, then the rest.
//
//   standing   dot      badge      symbol                        its colour
//   failed     orange   orange     exclamationmark.circle        orange
//   job        green    teal       arrow.triangle.2.circlepath   teal
//   otherwise  grey     secondary  pause.fill                    teal
//
// The grey dot is the secondary colour at 40 % opacity.
struct StatusLook {
    QColor dot;          // the sidebar row's status dot
    QColor badge;        // the status card's circle behind the symbol
    kit::Symbol symbol;  // the status symbol
    QColor symbolColor;

    static StatusLook of(const ProfileStatus &status, bool running);

    friend bool operator==(const StatusLook &, const StatusLook &) = default;
};

} // namespace corvane
