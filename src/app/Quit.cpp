/*
 * Shuts the model down and asks the event loop to end.
 */
#include "app/Quit.h"

#include "engine/AppModel.h"

#include <QCoreApplication>

namespace corvane {

namespace {

bool &quitRequested()
{
    static bool requested = false;
    return requested;
}

} // namespace

void quitOrderly(AppModel &model)
{
    // Runs on every call, even when quitting has already begun.
    model.shutdown();
    if (quitRequested())
        return;
    // Set first, so code running during quit() already finds quitting() true.
    quitRequested() = true;
    QCoreApplication::quit();
}

bool quitting()
{
    return quitRequested();
}

} // namespace corvane
