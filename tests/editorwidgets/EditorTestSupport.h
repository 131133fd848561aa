#pragma once

#include "LoopbackProfile.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>

class QListView;
class QWidget;

namespace corvane::testing {

using test::environment;
using test::fixtureProfile;

// The folder the fixture serves as /site, on this machine.
QString serverSite();
QString fixturePassword();

void writeFile(const QString &path, const QByteArray &content);

// The curl processes this test program has started and not yet reaped.
int runningCurls();

// What Qt shows of a text in the given format; Qt::AutoText is read as
// rich text when Qt::mightBeRichText() says so.
QString shownAs(const QString &text, Qt::TextFormat format);

// The places of a window and its item views where the text, which holds
// markup, would not show literally: a label, tooltip, status tip or "What's
// this" text that Qt would read as rich text. Each place is named by its
// widget (and row and role); none means the text shows as it stands
// wherever it appears there.
QStringList richTextPlaces(const QWidget *window, const QString &text);

// Presses a row's check box or disclosure button in the picker's tree, the
// way a user does: a mouse click at its place on the screen.
void clickCheckBox(QListView *view, const QModelIndex &index);
void clickDisclosure(QListView *view, const QModelIndex &index);

} // namespace corvane::testing
