#pragma once

// Folders, stores and waits for the application model's tests.

#include "ActivityLines.h"
#include "EventWait.h"
#include "LoopbackProfile.h"
#include "ProfileFolder.h"
#include "engine/AppModel.h"
#include "model/Profile.h"
#include "model/StateStore.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace corvane::test {

// A profile folder whose state file the test can break.
using ModelFolder = ProfileFolder;

void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
void setModified(const QString &path, double secondsSince1970);

// Whether the keyring holds a password for the profile; raises the
// keyring's error when it cannot tell.
bool inKeyring(const QUuid &id);

} // namespace corvane::test
