#pragma once

#include "FixtureProfile.h"

#include <QModelIndex>
#include <QString>

class QListView;

namespace corvane::testing {

using test::environment;
using test::fixtureProfile;

// The folder the fixture serves as /site, on this machine.
QString serverSite();
QString fixturePassword();

void writeFile(const QString &path, const QByteArray &content);

// The curl processes this test program has started and not yet reaped.
int runningCurls();

// Presses a row's check box or disclosure button in the picker's tree, the
// way a user does: a mouse click at its place on the screen.
void clickCheckBox(QListView *view, const QModelIndex &index);
void clickDisclosure(QListView *view, const QModelIndex &index);

} // namespace corvane::testing
