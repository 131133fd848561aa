// The profile editor and the remote file picker as a user meets them: the
// editor for a new plain-FTP profile (with its orange caption), the editor
// for a stored FTPS profile, and the picker in both modes against the
// fixture server, with a local-only item, an excluded row and an error line.

#include "LoopbackProfile.h"
#include "ScreenSupport.h"

#include "editor/RemoteBrowserModel.h"
#include "editor/widgets/ProfileEditor.h"
#include "editor/widgets/RemoteDownloadPicker.h"
#include "engine/AppModel.h"
#include "kit/Icons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace corvane;

namespace {

using test::environment;

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// A window behind the editor, as the main window is.
QMainWindow *backdrop()
{
    auto *window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Corvane"));
    window->resize(1000, 800);
    window->move(200, 80);
    window->show();
    return window;
}

// The fixture's profile, under the name the picker's caption shows.
Profile fixtureProfile(const QString &localFolder)
{
    Profile profile = test::fixtureProfile(QStringLiteral("/site"), localFolder);
    profile.name = QStringLiteral("Fixture site");
    return profile;
}

bool shootPicker(AppModel &model, QWidget *window, const Profile &profile, bool syncMode, const QString &folder,
                 const QString &name)
{
    QDir().mkpath(environment("FTP_FIXTURE_SITE") + QStringLiteral("/private"));
    ProfileEditor editor(model, profile, profile, editor::EditorOpening::form, window);
    editor.open();
    screens::settle();
    if (syncMode)
        editor.chooseSyncFiles();
    else
        editor.chooseDownloadFiles();
    RemoteDownloadPicker *picker = editor.picker();
    if (!picker)
        return false;
    const auto listed = [picker](const QString &path) {
        return picker->browser() && (picker->browser()->children().contains(path)
                                     || picker->browser()->errors().contains(path));
    };
    screens::waitFor([&] { return listed(QString()); });
    // The server loses a folder after its parent was listed: opening it
    // then fails, and the error line shows.
    QDir(environment("FTP_FIXTURE_SITE") + QStringLiteral("/private")).removeRecursively();
    RemoteBrowserModel *browser = const_cast<RemoteBrowserModel *>(picker->browser());
    for (const QString &path : {QStringLiteral("nested folder"), QStringLiteral("private")}) {
        browser->toggle(path);
        screens::waitFor([&] { return listed(path); });
    }
    screens::settle(400);
    const bool shot = screens::shoot(*picker, folder, name);
    picker->reject();
    editor.reject();
    return shot;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    kit::installIconTheme();
    const QString folder = screens::outputFolder(application.arguments());

    QTemporaryDir state;
    QTemporaryDir local;
    const QString localFolder = QFileInfo(local.path()).canonicalFilePath();
    const QString password = environment("FTP_FIXTURE_PASSWORD");

    // The local side: an item the server lacks, for the sync picker.
    writeFile(localFolder + QStringLiteral("/drafts/notes.md"), "local only");
    writeFile(localFolder + QStringLiteral("/existing.txt"), "server original");

    Profile stored;
    stored.name = QStringLiteral("Company website");
    stored.host = QStringLiteral("ftp.example.com");
    stored.port = 2121;
    stored.transport = TransferProtocol::ftps;
    stored.username = QStringLiteral("webmaster");
    stored.remoteFolder = QStringLiteral("/public_html");
    stored.localFolder = QStringLiteral("/home/you/Projects/website");
    stored.enabled = true;
    stored.syncSelection = DownloadSelection(PathMap<bool>{{RelativePath(QStringLiteral("assets")), true}});

    const Profile fixture = fixtureProfile(localFolder);
    AppModel model(false, StateStore(state.path()), {{stored.id, QStringLiteral("secret")}, {fixture.id, password}});
    QMainWindow *window = backdrop();
    bool ok = true;

    {
        Profile draft;
        draft.transport = TransferProtocol::ftp;
        ProfileEditor editor(model, draft, std::nullopt, editor::EditorOpening::form, window);
        editor.open();
        ok = screens::shoot(editor, folder, QStringLiteral("editor-new-ftp")) && ok;
        editor.reject();
    }
    {
        ProfileEditor editor(model, stored, stored, editor::EditorOpening::form, window);
        editor.open();
        ok = screens::shoot(editor, folder, QStringLiteral("editor-stored-ftps")) && ok;
        editor.reject();
    }
    // Sync contents chosen before: everything but one folder and one file,
    // so all three marks show.
    Profile chosen = fixture;
    chosen.syncSelection = DownloadSelection(PathMap<bool>{{RelativePath(), true},
                                                           {RelativePath(QStringLiteral("date-tests")), false},
                                                           {RelativePath(QStringLiteral("nested folder/keep.txt")), false}});
    ok = shootPicker(model, window, chosen, true, folder, QStringLiteral("picker-sync")) && ok;
    ok = shootPicker(model, window, fixture, false, folder, QStringLiteral("picker-download")) && ok;
    {
        // After a good connection test: the green status line.
        ProfileEditor editor(model, fixture, fixture, editor::EditorOpening::form, window);
        editor.open();
        bool tested = false;
        QObject::connect(&editor, &ProfileEditor::testFinished, [&] { tested = true; });
        editor.testConnection();
        screens::waitFor([&] { return tested; });
        ok = tested && screens::shoot(editor, folder, QStringLiteral("editor-connected")) && ok;
        editor.reject();
    }

    delete window;
    model.shutdown();
    return ok ? 0 : 1;
}
