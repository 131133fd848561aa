#pragma once

// Local sites and saved states for the benchmarks that run the application
// over profiles already in sync, as a relaunch finds them.

#include "model/Profile.h"

#include <QList>
#include <QString>

#include <functional>

namespace corvane::bench {

// Writes count small pages below root, a hundred to a folder.
void writeSiteFiles(const QString &root, int count);

// Saves, in the store folder, the profiles switched on with baselines that
// match their local folders, so that their workers find nothing to upload.
void writeWatchedStore(const QString &folder, const QList<Profile> &profiles);

// Runs the event loop for ms milliseconds.
void spin(int ms);

// Runs the event loop until done() holds (true) or seconds have passed.
bool spinUntil(int seconds, const std::function<bool()> &done);

} // namespace corvane::bench
