#pragma once

namespace corvane {

class AppModel;

// The orderly way out, whatever asks for it ("Quit Corvane", Ctrl+Q, a
// termination signal, closing the window without a system tray): every job
// is stopped first, then the event loop is asked to end. A second request
// while quitting only stops the (already stopped) jobs again.
void quitOrderly(AppModel &model);

// Whether quitOrderly() has been asked for in this process.
bool quitting();

} // namespace corvane
