#pragma once

#include <QString>

// Lets a test change a local folder at a fixed point of a sync-contents
// listing. Not for application code: nothing sets it outside the tests.
namespace corvane::testhooks {

// Called with the local folder's path and descriptor once it is open,
// before it is read.
using LocalListingHook = void (*)(const QString &folder, int folderFd);

// Installs hook for every later listing; nullptr removes it.
void setLocalListingHook(LocalListingHook hook);

} // namespace corvane::testhooks
