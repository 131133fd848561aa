#pragma once

#include <QString>

// Lets a test change the tree at a fixed point of a scan. Not for
// application code: nothing sets it outside the tests.
namespace corvane::testhooks {

// Called with a folder's relative path just before the scan opens it.
using ScanFolderHook = void (*)(const QString &relativeFolder);

// Installs hook for every later scan; nullptr removes it.
void setScanFolderHook(ScanFolderHook hook);

} // namespace corvane::testhooks
