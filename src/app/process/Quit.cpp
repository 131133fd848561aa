#include "app/process/Quit.h"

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
    model.shutdown();
    if (quitRequested())
        return;
    quitRequested() = true;
    // Once the loop has ended, a later loop (a test's) may be quit again.
    QObject::connect(
        QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
        [] { quitRequested() = false; }, Qt::SingleShotConnection);
    QCoreApplication::quit();
}

bool quitting()
{
    return quitRequested();
}

} // namespace corvane
