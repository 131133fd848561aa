// The main window's sheets: the review sheet with three newer server files
// (one also changed locally), the alert and the remove confirmation.

#include "ScreenSupport.h"

#include "app/RemoteChangesView.h"
#include "app/SheetPresenter.h"
#include "engine/AppModel.h"
#include "kit/Icons.h"

#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QMessageBox>
#include <QStandardPaths>

using namespace corvane;
using namespace corvane::screens;

namespace {

constexpr double secondsFrom1970To2001 = 978307200;

RemoteReview sampleReview(const QUuid &id)
{
    const double now = double(QDateTime::currentSecsSinceEpoch());
    const auto change = [&](const char *path, double localAge, double serverAge, bool both) {
        RemoteChange made;
        made.path = QString::fromUtf8(path);
        made.local.modified = now - localAge;
        made.local.size = 2048;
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
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    kit::installIconTheme();
    const QString folder = outputFolder(application.arguments());

    AppModel model(true);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Corvane"));
    window.resize(1100, 720);
    SheetPresenter presenter(window, model);
    window.show();
    settle(500);

    bool good = true;
    const QUuid id = model.profiles().first().id;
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

    presenter.confirmRemove(id);
    good = waitFor([&] { return presenter.removeConfirmation() && presenter.removeConfirmation()->isVisible(); }) && good;
    good = shoot(window, folder, QStringLiteral("sheets-remove")) && good;
    return good ? 0 : 1;
}
