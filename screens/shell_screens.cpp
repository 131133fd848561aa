// The main window as a user meets it: with the demo profile, empty, and
// with a profile whose server check fails.

#include "ScreenSupport.h"

#include "app/process/Application.h"
#include "model/StateStore.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace corvane;

namespace {

bool demoWindow(const QString &folder)
{
    Application application(Application::Profiles::demo);
    application.window().show();
    return screens::shoot(application.window(), folder, QStringLiteral("shell-demo"));
}

bool emptyWindow(const QString &folder, const QTemporaryDir &root)
{
    Application application(StateStore(root.filePath(QStringLiteral("empty"))), {});
    application.window().show();
    return screens::shoot(application.window(), folder, QStringLiteral("shell-empty"));
}

// A profile on a loopback port where no server listens: its check fails
// and is retried, which shows the failed status and the retry row.
bool failingWindow(const QString &folder, const QTemporaryDir &root)
{
    const QString local = root.filePath(QStringLiteral("Projects/portfolio"));
    QDir().mkpath(local);
    Profile profile;
    profile.name = QStringLiteral("Portfolio & blog");
    profile.host = QStringLiteral("127.0.0.1");
    profile.port = 1;
    profile.transport = TransferProtocol::ftp;
    profile.username = QStringLiteral("webmaster");
    profile.remoteFolder = QStringLiteral("/public_html/portfolio");
    profile.localFolder = local;
    profile.enabled = true;
    const StateStore store(root.filePath(QStringLiteral("failing")));
    SavedState state;
    state.profiles = {profile};
    store.save(state);

    Application application(store, {{profile.id, QStringLiteral("secret")}});
    application.window().show();
    const bool failed = screens::waitFor([&] { return application.model().checkFailures().contains(profile.id); });
    const bool shot = screens::shoot(application.window(), folder, QStringLiteral("shell-failing"));
    application.model().shutdown();
    return failed && shot;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication qtApplication(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = screens::outputFolder(QApplication::arguments());
    QTemporaryDir root;
    bool ok = demoWindow(folder);
    ok = emptyWindow(folder, root) && ok;
    ok = failingWindow(folder, root) && ok;
    return ok ? 0 : 1;
}
