#pragma once

#include "model/Profile.h"

#include <QModelIndex>
#include <QString>

class QListView;

namespace corvane::testing {

QString environment(const char *name);
// The folder the fixture serves as /site, on this machine.
QString serverSite();
QString fixturePassword();

// A plain-FTP profile for the fixture's remoteFolder, syncing localFolder.
Profile fixtureProfile(const QString &remoteFolder, const QString &localFolder);

void writeFile(const QString &path, const QByteArray &content);

// The curl processes this test program has started and not yet reaped.
int runningCurls();

// Presses a row's check box or disclosure button in the picker's tree, the
// way a user does: a mouse click at its place on the screen.
void clickCheckBox(QListView *view, const QModelIndex &index);
void clickDisclosure(QListView *view, const QModelIndex &index);

} // namespace corvane::testing
