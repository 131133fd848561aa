/*
 * Maps a status and the running flag to one set of colours and a symbol, the first matching case
 * winning. The grey case reads the application palette on each call, so a result kept by a caller
 * does not follow a later palette change.
 */
#include "app/detail/StatusLook.h"

#include "kit/TextStyle.h"

#include <QApplication>

namespace corvane {

namespace {

// Of the secondary colour, which is the text colour at 55 %.
constexpr double faintDotOpacity = 0.55 * 0.4;

} // namespace

StatusLook StatusLook::of(const ProfileStatus &status, bool running)
{
    using kit::Symbol;
    namespace colors = kit::colors;
    if (status.failed)
        return {colors::orange, colors::orange, Symbol::exclamationmarkCircle, colors::orange};
    if (running)
        return {colors::green, colors::teal, Symbol::arrowTriangle2Circlepath, colors::teal};
    const QColor secondary = kit::toneColor(QApplication::palette(), kit::Tone::secondary);
    // The alpha handed over for the dot is 0.55 * 0.4 = 0.22.
    return {kit::withAlpha(secondary, faintDotOpacity), secondary, Symbol::pauseFill, colors::teal};
}

} // namespace corvane
