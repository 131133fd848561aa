// Corvane end to end through its windows: the real application over a
// temporary data folder, the loopback fixture and a real Secret Service,
// driven only by clicks and key presses on its widgets. The stages run in
// order and tell one story: create, sync, relaunch into a review, download,
// relaunch in peace, remove.

#include "SheetWidgets.h"
#include "SheetsTesting.h"

#include "app/process/Application.h"
#include "app/window/MainWindow.h"
#include "app/sheets/RemoteChangesView.h"
#include "app/sheets/SheetPresenter.h"
#include "editor/EditorSession.h"
#include "editor/widgets/ProfileEditor.h"
#include "editor/widgets/RemoteDownloadPicker.h"
#include "model/StateStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace corvane;
using namespace corvane::test;

// Qt Test runs the private slots in the order they are declared, so moving a stage changes the
// story. The members carry the state from one stage to the next: the running application, the
// profile's id, and the baseline saved after the review. Some stages end with quit() and the next
// one starts the application again over the same data folder; others leave it running for their
// successor.
class EndToEndTest : public QObject {
    Q_OBJECT

public:
    explicit EndToEndTest(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

private:
    // A path on the fixture's own disk, so the tests change and read server files without going
    // through FTP.
    QString serverFile(const QString &path) const { return m_serverFolder + QLatin1Char('/') + path; }
    QString localFile(const QString &path) const { return m_localFolder + QLatin1Char('/') + path; }
    // Built anew at each call, so the saved state is looked at without going through the running
    // application's model.
    StateStore store() const { return StateStore(m_dataFolder + QStringLiteral("/Corvane")); }
    MainWindow &window() { return m_app->window(); }

    // Needs m_app to be empty or already shut down, because the assignment destroys whatever scene
    // it held.
    void start()
    {
        m_app = std::make_unique<AppScene>(AppScene::AsLaunched{});
        m_app->show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        // The saved profiles are read after the first frame.
        QTRY_VERIFY(m_app->model().loaded());
    }

    // "Quit Corvane" from the File menu, then the process's end.
    void quit()
    {
        QMenuBar *bar = window().menuBar();
        QMenu *file = child<QMenu>(&window(), "fileMenu");
        QAction *quitAction = child<QAction>(&window(), "quitAction");
        QVERIFY(file && quitAction);
        // Clicks land at the centre of the title's rectangle in the bar, then of the action's in
        // the menu. The menu must be on screen before the second click can hit anything.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        QTRY_VERIFY(file->isVisible());
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(quitAction).center());
        // The model is asked before the scene is destroyed: quitting itself has to stop the
        // profile, not the destructor.
        QVERIFY(!m_app->model().running(m_id));
        m_app.reset();
    }

    // Gives an empty text while there is no such label, so the waiting comparisons simply try
    // again.
    QString statusTitle() { return child<QLabel>(&window(), "statusTitle") ? child<QLabel>(&window(), "statusTitle")->text() : QString(); }

    RemoteChangesView *reviewSheet() { return window().findChild<RemoteChangesView *>(); }

    std::unique_ptr<AppScene> m_app;
    const QString m_dataFolder;
    ModelFolder m_localRoot;
    QString m_localFolder;
    QString m_serverFolder;
    // Taken from the model once the first stage has saved the profile; the later stages look up
    // the keyring item and the baseline by it.
    QUuid m_id;
    Baseline m_baseline;
    bool m_broken = false;

private Q_SLOTS:
    // One story: a stage after a failed one has nothing to stand on.
    void init()
    {
        if (m_broken)
            QSKIP("an earlier stage failed");
    }
    // Once set, the flag stays set, so one failure makes init() skip every later stage, not just
    // the next.
    void cleanup() { m_broken = m_broken || QTest::currentTestFailed(); }

    void initTestCase()
    {
        // Without the fixture's environment the run fails here instead of being skipped.
        const QString site = qEnvironmentVariable("FTP_FIXTURE_SITE");
        QVERIFY2(!site.isEmpty(), "needs the fixture (with_fixture.sh)");
        m_serverFolder = site + QStringLiteral("/e2e");
        writeFile(serverFile(QStringLiteral("index.html")), "<h1>server home</h1>");
        writeFile(serverFile(QStringLiteral("css/site.css")), "body { color: teal; }");
        // Dates the files an hour back. The server change made later is dated two minutes ahead,
        // so the two times lie at least 3720 seconds apart.
        const double past = double(QDateTime::currentSecsSinceEpoch() - 3600);
        setModified(serverFile(QStringLiteral("index.html")), past);
        setModified(serverFile(QStringLiteral("css/site.css")), past);
        m_localFolder = m_localRoot.localFolder(QStringLiteral("website"));
    }

    // Runs after a failed stage too, when the application may still be up; after a normal quit
    // m_app is already empty.
    void cleanupTestCase()
    {
        if (m_app)
            m_app->model().shutdown();
        m_app.reset();
    }

    void aProfileTypedIntoTheEditorDownloadsAndWatches()
    {
        start();
        click(child<QAbstractButton>(&window(), "createFirstProfileButton"));
        ProfileEditor *editor = nullptr;
        // QTRY_VERIFY evaluates its expression again and again, so the assignment inside repeats
        // the search until the editor exists and is visible.
        QTRY_VERIFY((editor = window().findChild<ProfileEditor *>()) && editor->isVisible());

        retype(child<QLineEdit>(editor, "editorName"), QStringLiteral("Website"));
        retype(child<QLineEdit>(editor, "editorHost"), QStringLiteral("127.0.0.1"));
        // The fixture speaks plain FTP; the protocol comes before the port,
        // which a change of protocol resets.
        QComboBox *protocol = child<QComboBox>(editor, "editorProtocol");
        QVERIFY(protocol);
        protocol->setFocus();
        // Home goes to the first entry, then Down moves on one at a time. The count bounds the
        // loop, so a list without FTP ends in the failed comparison below and not in an endless
        // loop.
        QTest::keyClick(protocol, Qt::Key_Home);
        for (int step = 0; step < protocol->count() && protocol->currentText() != QStringLiteral("FTP"); ++step)
            QTest::keyClick(protocol, Qt::Key_Down);
        QCOMPARE(protocol->currentText(), QStringLiteral("FTP"));
        retype(child<QLineEdit>(editor, "editorPort"), qEnvironmentVariable("FTP_FIXTURE_PORT"));
        retype(child<QLineEdit>(editor, "editorUsername"), qEnvironmentVariable("FTP_FIXTURE_USER"));
        retype(child<QLineEdit>(editor, "editorPassword"), qEnvironmentVariable("FTP_FIXTURE_PASSWORD"));
        // The same folder as m_serverFolder, seen through the server: e2e below the fixture's site
        // folder.
        retype(child<QLineEdit>(editor, "editorRemoteFolder"), QStringLiteral("/site/e2e"));
        retype(child<QLineEdit>(editor, "editorLocalFolder"), m_localFolder);

        click(child<QAbstractButton>(editor, "editorTest"));
        const auto *session = child<editor::EditorSession>(editor, "editorSession");
        QVERIFY(session);
        // Waits only for the test to end, well or badly; the message checked next tells which, and
        // its text is printed on failure.
        QTRY_VERIFY_WITH_TIMEOUT(session->phase() != editor::EditorSession::Phase::testing, 20000);
        QVERIFY2(session->message() && session->message()->good,
                 qPrintable(session->message().value_or(editor::EditorSession::Message()).text));
        QVERIFY2(child<QLabel>(editor, "editorStatusText")->text().startsWith(QStringLiteral("Connected.")),
                 qPrintable(child<QLabel>(editor, "editorStatusText")->text()));

        QCheckBox *downloadFirst = child<QCheckBox>(editor, "editorDownloadFirst");
        click(downloadFirst);
        QVERIFY(downloadFirst->isChecked());
        click(child<QAbstractButton>(editor, "editorChooseDownload"));
        RemoteDownloadPicker *picker = nullptr;
        QTRY_VERIFY((picker = editor->findChild<RemoteDownloadPicker *>()) && picker->isVisible());
        // The listing arrives from the server. Both top entries, index.html and css, must be there
        // before "select all" can cover them.
        QTRY_VERIFY_WITH_TIMEOUT(child<QListView>(picker, "pickerTree")->model()->rowCount() >= 2, 20000);
        click(child<QAbstractButton>(picker, "pickerSelectAll"));
        click(child<QAbstractButton>(picker, "pickerConfirm"));
        QTRY_VERIFY(!picker->isVisible());

        click(child<QAbstractButton>(editor, "editorSave"));
        // The editor may be deleted or merely hidden after saving. The search comes first so that
        // a deleted editor's pointer is never followed.
        QTRY_VERIFY_WITH_TIMEOUT(!window().findChild<ProfileEditor *>() || !editor->isVisible(), 20000);

        AppModel &model = m_app->model();
        QCOMPARE(model.profiles().size(), 1);
        m_id = model.profiles().first().id;
        QCOMPARE(model.profiles().first().name, QStringLiteral("Website"));
        QVERIFY(inKeyring(m_id));

        // The files are compared only after this title appears, so the first download must be
        // finished by the time watching begins.
        QTRY_COMPARE_WITH_TIMEOUT(statusTitle(), QStringLiteral("Watching"), 40000);
        QCOMPARE(readFile(localFile(QStringLiteral("index.html"))), QByteArray("<h1>server home</h1>"));
        QCOMPARE(readFile(localFile(QStringLiteral("css/site.css"))), QByteArray("body { color: teal; }"));
    }

    void aLocalEditReachesTheServer()
    {
        // The application still runs from the stage before; this stage does not start it.
        QVERIFY(m_app);
        writeFile(localFile(QStringLiteral("index.html")), "<h1>edited at home</h1>");
        // Reads the server's copy straight from disk, so the upload is proved by its result and
        // not by what the window says.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(serverFile(QStringLiteral("index.html"))), QByteArray("<h1>edited at home</h1>"),
                                  30000);
        // The figure in the window may follow the finished file a little later, so it gets a wait
        // of its own.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(&window(), "uploadedValue")->text(), QStringLiteral("1"), 10000);
        quit();
    }

    void aServerChangeMadeWhileQuitIsReviewedAndDownloaded()
    {
        writeFile(serverFile(QStringLiteral("index.html")), "<h1>changed on the server</h1>");
        // The upload a moment ago left the server file with nearly the present time. Two minutes
        // ahead, the new version cannot be mistaken for it by its date.
        setModified(serverFile(QStringLiteral("index.html")), double(QDateTime::currentSecsSinceEpoch() + 120));

        start();
        RemoteChangesView *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = reviewSheet()) && sheet->isVisible(), 30000);
        QListView *rows = child<QListView>(sheet, "changeList");
        // One row only: css/site.css has not changed on either side and must not be offered.
        QCOMPARE(rows->model()->rowCount(), 1);
        QCOMPARE(rows->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Download index.html"));
        // Unticked, then ticked again by hand.
        click(child<QAbstractButton>(sheet, "selectNone"));
        // In a button's text a doubled ampersand stands for one visible "&", where a single one
        // would mark a shortcut key.
        QCOMPARE(child<QAbstractButton>(sheet, "startWatching")->text(), QStringLiteral("Keep local && start watching"));
        rows->setFocus();
        // Space ticks the current row again, and the button's title follows from keeping the local
        // file to downloading one.
        QTest::keyClick(rows, Qt::Key_Space);
        QCOMPARE(child<QAbstractButton>(sheet, "startWatching")->text(), QStringLiteral("Download 1 && start watching"));
        click(child<QAbstractButton>(sheet, "startWatching"));

        QTRY_COMPARE_WITH_TIMEOUT(statusTitle(), QStringLiteral("Watching"), 30000);
        QVERIFY(!reviewSheet() || !reviewSheet()->isVisible());
        QCOMPARE(readFile(localFile(QStringLiteral("index.html"))), QByteArray("<h1>changed on the server</h1>"));
        // The local text that the download replaced is kept as a backup, and it is the only one:
        // the first stage downloaded into a folder with nothing to replace.
        QCOMPARE(backups(m_localFolder), (QMap<QString, QByteArray>{{QStringLiteral("index.html"), "<h1>edited at home</h1>"}}));
        // Read from the saved state after watching has begun, so the next stage can tell whether a
        // quiet restart changes it.
        m_baseline = store().load().baselines.value(uuidText(m_id));
        QVERIFY(!m_baseline.empty());
        quit();
    }

    void theNextStartOffersNoReviewAndKeepsProfileAndBaseline()
    {
        start();
        AppModel &model = m_app->model();
        QCOMPARE(model.profiles().size(), 1);
        QCOMPARE(model.profiles().first().id, m_id);
        QCOMPARE(model.profiles().first().name, QStringLiteral("Website"));
        QTRY_COMPARE_WITH_TIMEOUT(statusTitle(), QStringLiteral("Watching"), 30000);
        // Checked only once the title says "Watching"; any earlier, a review might still have been
        // on its way.
        QVERIFY(!reviewSheet());
        QCOMPARE(store().load().baselines.value(uuidText(m_id)), m_baseline);
    }

    void removingTheProfileKeepsEveryFile()
    {
        QVERIFY(m_app);
        // Works on the application the previous stage left running.
        click(child<QWidget>(&window(), "removeProfileActionButton"));
        QMessageBox *confirmation = nullptr;
        QTRY_VERIFY((confirmation = window().findChild<QMessageBox *>(QStringLiteral("removeConfirmation")))
                    && confirmation->isVisible());
        click(child<QAbstractButton>(confirmation, "removeProfile"));

        // The keyring item goes first, on a background task.
        QTRY_VERIFY(m_app->model().profiles().isEmpty());
        // The profile leaves the list last, so by now the removal must be over, the keyring item
        // gone and no alert raised.
        QVERIFY(!m_app->presenter().removing());
        QVERIFY(!inKeyring(m_id));
        QVERIFY(!m_app->model().alert());
        QTRY_VERIFY(child<QWidget>(&window(), "emptyState")->isVisible());
        // Removing a profile touches neither side: the two files must keep their content locally
        // and on the server.
        QCOMPARE(readFile(localFile(QStringLiteral("index.html"))), QByteArray("<h1>changed on the server</h1>"));
        QCOMPARE(readFile(localFile(QStringLiteral("css/site.css"))), QByteArray("body { color: teal; }"));
        QCOMPARE(readFile(serverFile(QStringLiteral("index.html"))), QByteArray("<h1>changed on the server</h1>"));
        QCOMPARE(readFile(serverFile(QStringLiteral("css/site.css"))), QByteArray("body { color: teal; }"));
        quit();
        // Looked up after quitting, so it is the stored state that has to be without the profile,
        // not just the model.
        QVERIFY(store().load().profiles.isEmpty());
    }
};

// The temporary home is declared first and so is deleted last, after the application and the test
// object. A missing temporary folder ends the run with status 2 before anything else is touched.
int main(int argc, char **argv)
{
    // A data folder of this run's own, before anything asks where it is.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QString data = home.path() + QStringLiteral("/.local/share");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    // Test mode may move Qt's locations away from XDG_DATA_HOME, so the folder is asked for here
    // and not taken from data.
    EndToEndTest test(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return QTest::qExec(&test, argc, argv);
}

#include "end_to_end_test.moc"
