#pragma once

#include <functional>

class QWidget;

namespace corvane::kit {

// Runs then once, on the event loop, right after the window's first frame
// is on the screen: after the first expose event of its native window has
// been handled (Qt paints and flushes a widget window while it handles
// that event). A window that has no exposed frame within a second (shown
// on no screen, or never shown) runs it then all the same. Nothing runs
// once the window is gone.
void afterFirstFrame(QWidget *window, std::function<void()> then);

} // namespace corvane::kit
