#pragma once

#include "editor/EditorRules.h"
#include "model/DownloadSelection.h"
#include "model/Profile.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QWidget;

namespace corvane {

class PickerListModel;
class PickerRowDelegate;
class RemoteBrowserModel;

// The window in which the user ticks the server items of a profile: for its
// initial download, or for its sync contents, where the items that exist
// only in the local folder are shown too. Window-modal over the
// profile editor; show it with open().
//
// Each showing browses through a fresh RemoteBrowserModel and starts from
// the selection given here; ticks change only the picker's own working
// selection until the user confirms, when apply receives it. However the
// window closes, the listings still under way are cancelled.
//
// objectNames (the window itself: "remoteDownloadPicker"):
//   pickerTitle, pickerSubtitle, pickerHelp   the header and help text
//   pickerSelectAll, pickerSelectNone         the toolbar's buttons
//   pickerConnecting                          "Connecting…" with its indicator
//   pickerRefresh                             "Refresh"
//   pickerTree                                the QListView of the tree (its
//                                             model: PickerListModel)
//   pickerErrorText, pickerRetry              inside each error line
//   pickerNote, pickerSummary                 the note and the selection summary
//   pickerCancel, pickerConfirm               the footer's buttons
class RemoteDownloadPicker final : public QDialog {
    Q_OBJECT

public:
    RemoteDownloadPicker(Profile profile, QString password, std::optional<DownloadSelection> selection,
                         editor::PickerMode mode, std::function<void(const DownloadSelection &)> apply,
                         QWidget *parent);
    ~RemoteDownloadPicker() override;

    bool syncMode() const { return m_mode == editor::PickerMode::syncContents; }
    // The working selection of the current showing; before the first
    // showing, the one it will start from.
    const DownloadSelection &selection() const;
    // The browser of the current showing; null before the first showing.
    const RemoteBrowserModel *browser() const { return m_browser.get(); }
    // The tree's lines of the current showing; null before the first showing.
    const PickerListModel *lines() const { return m_lines.get(); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void beginShowing();
    void endShowing();
    void browserChanged();
    void syncErrorLines();
    void refreshControls();
    void setSelection(DownloadSelection selection);
    void confirm();

    Profile m_profile;
    QString m_password;
    DownloadSelection m_start;
    editor::PickerMode m_mode;
    std::function<void(const DownloadSelection &)> m_apply;

    // The lines read the browser, so they are declared after it and go
    // first. Both are replaced at each showing.
    std::unique_ptr<RemoteBrowserModel> m_browser;
    std::unique_ptr<PickerListModel> m_lines;
    bool m_needsFreshShowing = true;

    PickerRowDelegate *m_delegate = nullptr;
    QListView *m_view = nullptr;
    QWidget *m_connecting = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_confirm = nullptr;
    QTimer m_spinner;
};

} // namespace corvane
