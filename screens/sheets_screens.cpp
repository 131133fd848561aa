// The main window's sheets over the demo's sample profile, kept in a
// temporary store with a session password: the editor sheet, the
// review sheet with three newer server files (one also changed locally),
// the alert and the remove confirmation.

#include "ScreenSupport.h"

#include "app/process/Application.h"
#include "app/sheets/RemoteChangesView.h"
#include "model/StateStore.h"
#include "editor/widgets/ProfileEditor.h"
#include "editor/widgets/RemoteDownloadPicker.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace corvane;
using namespace corvane::screens;

namespace {

// From the start of 1970 to the start of 2001 there are 31 years with 8 leap days: 11323 days of
// 86400 seconds, 978307200 in total.
constexpr double secondsFrom1970To2001 = 978307200;

// Builds three changes from ages in seconds counted back from one shared now, so the ages shown
// stay the same whenever the program runs. For index.html the local copy is two days old (86400 *
// 2) and the server's ten minutes (600).
RemoteReview sampleReview(const QUuid &id)
{
    const double now = double(QDateTime::currentSecsSinceEpoch());
    const auto change = [&](const char *path, double localAge, double serverAge, bool both) {
        RemoteChange made;
        made.path = QString::fromUtf8(path);
        made.local.modified = now - localAge;
        made.local.size = 2048;
        // The two dates use different zero points: local.modified counts from 1970, remoteDate
        // from 2001. Without the subtraction the server date would lie 31 years in the future.
        made.remoteDate = now - serverAge - secondsFrom1970To2001;
        made.bothChanged = both;
        return made;
    };
    return RemoteReview{id,
                        {change("assets/css/site.css", 86400 * 3, 3600, false),
                         change("blog/2026/winter-update.html", 86400, 1800, true),
                         change("index.html", 86400 * 2, 600, false)}};
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    const QString folder = outputFolder(application.arguments());

    // The demo's sample profile, paused, in a store of this run's own: a
    // stored profile whose password the session holds, so the editor reads it.
    QTemporaryDir store;
    // The demo model is a temporary that ends with this statement, so the profile is copied out by
    // value.
    Profile sample = AppModel(true).profiles().first();
    sample.enabled = false;
    // The store is written before the Application is given the same path. The password is keyed by
    // the identifier of the profile saved here.
    StateStore(store.path()).save(SavedState{{sample}, {}, std::nullopt});
    Application app(StateStore(store.path()), {{sample.id, QStringLiteral("sample password")}});
    AppModel &model = app.model();
    MainWindow &window = app.window();
    SheetPresenter &presenter = app.sheets();
    app.show();
    settle(500);

    // In the steps below good stands on the right of &&, so a failed wait or picture does not skip
    // the later calls; it still makes the exit code 1.
    bool good = true;
    const QUuid id = model.profiles().first().id;

    window.findChild<QAction *>(QStringLiteral("editProfileAction"))->trigger();
    good = waitFor([&] { return presenter.editor() && presenter.editor()->isVisible(); }) && good;
    good = shoot(window, folder, QStringLiteral("sheets-editor")) && good;
    presenter.editor()->findChild<QPushButton *>(QStringLiteral("editorCancel"))->click();
    // The editor has to be gone before the review is presented, or it could still be in the next
    // picture.
    good = waitFor([&] { return !presenter.editorShown(); }) && good;

    model.setPresentedReview(sampleReview(id));
    good = waitFor([&] { return presenter.reviewSheet() && presenter.reviewSheet()->isVisible(); }) && good;
    good = shoot(window, folder, QStringLiteral("sheets-review")) && good;
    model.setPresentedReview(std::nullopt);
    settle();

    model.setAlert(QStringLiteral("Keyring: The name org.freedesktop.secrets was not provided by any .service files"));
    good = waitFor([&] { return presenter.alertBox() && presenter.alertBox()->isVisible(); }) && good;
    good = shoot(window, folder, QStringLiteral("sheets-alert")) && good;
    model.setAlert(std::nullopt);
    settle();

    // The last sheet is photographed and left unanswered, so the profile is not removed through
    // it.
    window.findChild<QAction *>(QStringLiteral("removeProfileAction"))->trigger();
    good = waitFor([&] { return presenter.removeConfirmation() && presenter.removeConfirmation()->isVisible(); }) && good;
    good = shoot(window, folder, QStringLiteral("sheets-remove")) && good;
    return good ? 0 : 1;
}
