#pragma once

#include "transport/RemoteChange.h"

#include <QDialog>

class QLabel;
class QListView;
class QPushButton;

namespace corvane {

class AppModel;
class ReviewRowModel;

// The review sheet: the newer server files of one pending review, each with
// a tick for "download the server version", and the two ways out, "Stay
// paused" (Esc) and the default button (Return), which hand the decision to
// the application model. The window's close button is "Stay paused" too.
// The sheet never closes itself: it stays open with the user's ticks when
// the model cannot take the decision, and whoever presents it takes it
// away when the model is done with the review.
//
// Object names: "remoteChangesView" (the dialog), "profileName",
// "changeList" (rows: Space or a click on the box ticks; Ctrl+C copies the
// selected rows' paths), "selectAll", "selectNone", "selectionCount",
// "stayPaused", "startWatching" (the default button).
class RemoteChangesView final : public QDialog {
    Q_OBJECT

public:
    RemoteChangesView(AppModel &model, const RemoteReview &review, QWidget *parent);

    QUuid reviewId() const;
    // A new version of the same profile's review (see ReviewRowModel).
    void setReview(const RemoteReview &review);

    // "Stay paused": Esc and the window's close button come here.
    void reject() override;

private:
    void showTicks();
    void showProfileName();
    void copySelectedPaths();
    void startWatching();

    AppModel &m_model;
    ReviewRowModel *m_rows;
    QLabel *m_profileName;
    QLabel *m_count;
    QListView *m_list;
    QPushButton *m_startWatching;
};

} // namespace corvane
