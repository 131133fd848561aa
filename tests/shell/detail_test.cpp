// The detail pane on real widgets: the header's toggle, the status card with
// its rows, metrics and skip confirmation, the routes with their facts and
// the folder opener, and the activity rows.

#include "AppModelTesting.h"
#include "ActivityLines.h"
#include "ShellTestSupport.h"

#include "app/detail/ActivityCard.h"
#include "app/detail/ActivityList.h"
#include "app/detail/ActivityListModel.h"
#include "app/detail/PathText.h"
#include "app/window/MainWindow.h"
#include "app/window/Notifications.h"
#include "app/detail/ProfileDetail.h"
#include "app/detail/RelativeTime.h"
#include "app/detail/RoutesCard.h"
#include "app/detail/StatusCard.h"
#include "app/detail/StatusSymbol.h"
#include "kit/SymbolView.h"
#include "kit/TextStyle.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Must match the log to the letter, as countOf() compares whole lines. The count of 0 after Cancel
// means something only because the accepted start then finds this same text once.
const QString skipped =
    QStringLiteral("Server comparison skipped by your choice; pending local edits may replace remote copies.");

// Receives what the desktop would open.
class FileUrls final : public QObject {
    Q_OBJECT

public:
    // Grows by one for each URL handed over, so a folder that was refused shows as an unchanged
    // size.
    QList<QUrl> opened;

public Q_SLOTS:
    // Called by name: setUrlHandler() is given the string "open", so this has to stay a slot that
    // takes a QUrl. A renamed slot would still compile and simply not be reached.
    void open(const QUrl &url) { opened.append(url); }
};

// The main window over the model, shown.
struct Pane : AppScene {
    // Shown right in the constructor, because the tests read isVisible(), laid-out heights and
    // painted pixels, which need a window on screen.
    Pane(const ProfileFolder &folder, const QList<Profile> &profiles) : AppScene(folder, profiles, Parts::window) { show(); }

    // Hides the base's window() inside Pane, hence the qualified call. The AppScene base is
    // complete by the time this member is initialised, so the reference can be taken here.
    MainWindow &window = AppScene::window();

    // Searches the detail pane only and gives null unless a child has both the name and the type
    // T. The names passed to text() and button() therefore have to exist in the pane.
    template <class T = QLabel>
    T *find(const QString &name) const
    {
        return window.detail()->findChild<T *>(name);
    }
    QString text(const char *name) const { return find(QLatin1String(name))->text(); }
    QPushButton *button(const char *name) const { return find<QPushButton>(QLatin1String(name)); }
    // Gives the profile a job and returns what hands that job's reports to
    // the model, as its worker would.
    std::function<void(const WorkerEvent &)> reportsOf(const QUuid &id)
    {
        // installJob() runs first, as an argument, and what it returns ties the reports to that
        // one job. From then on the profile counts as watching, without a click on the toggle.
        return AppModelTesting::workerEvents(model(), id, AppModelTesting::installJob(model(), id));
    }
};

// Counts whole lines only: a longer line that merely contains the text is left out.
int countOf(const QStringList &lines, const QString &line)
{
    return int(lines.count(line));
}

} // namespace

// Tests of the pane build their own folder and Pane, then drive the model or click a widget and
// read the result back by object name. What a click changes is mostly compared directly, while
// worker reports may show with a delay and are awaited with the QTRY macros, which keep the event
// loop turning.
class DetailTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Points QStandardPaths at its test locations before a model is built, so that paths taken
    // from it are not the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs after each test, a failed one too, so that the German and US locales set below do not
    // reach the next test's digits and times.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void aNewProfileShowsTheDefaults()
    {
        // Declared before the pane, and so destroyed after it: the temporary folder has to outlast
        // the window and model that work on it.
        ShellFolder folder;
        Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
        // With no username the account line keeps its "@" and goes straight on to the host.
        profile.username = QString();
        Pane pane(folder, {profile});
        QCOMPARE(pane.text("profileNameTitle"), QStringLiteral("Site"));
        QCOMPARE(pane.text("accountLine"), QStringLiteral("@127.0.0.1"));
        QCOMPARE(pane.text("statusTitle"), QStringLiteral("Paused"));
        QCOMPARE(pane.text("statusDetail"), QStringLiteral("Changes will wait until you start watching."));
        QCOMPARE(pane.button("toggleButton")->text(), QStringLiteral("Start watching"));
        // Property names are looked up at run time: a renamed one gives an invalid value and fails
        // this compare, not the build.
        QCOMPARE(pane.button("toggleButton")->property("symbol").toString(), QStringLiteral("play.fill"));
        QCOMPARE(pane.button("toggleButton")->property("tint").value<QColor>(), kit::colors::teal);
        QCOMPARE(pane.text("uploadedValue"), QStringLiteral("0"));
        QCOMPARE(pane.text("pendingValue"), QStringLiteral("0"));
        // The dash stands for no upload at all; "0 sec" would mean that one has just happened.
        QCOMPARE(pane.text("lastUploadValue"), QStringLiteral("—"));
        // isVisible() is also false for a child of a hidden window, so these two checks prove
        // something only because Pane has shown the window.
        QVERIFY(!pane.button("reviewButton")->isVisible());
        QVERIFY(!pane.button("retryCheckButton")->isVisible());
        QVERIFY(pane.find<QWidget>(QStringLiteral("activityEmpty"))->isVisible());
        QVERIFY(pane.find<QLabel>(QStringLiteral("detailFooter"))->text().contains(QStringLiteral("system tray")));
    }

    void countsAreWrittenInPlainDigitsInAnyLocale()
    {
        // German groups digits with a dot, so a localised 1250 would read "1.250" and the port
        // "10.021". Set before the pane is built, so that labels filled in only once are covered
        // as well.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ShellFolder folder;
        Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), 10021);
        Pane pane(folder, {profile});
        AppModel *const model = &pane.model();
        const auto events = pane.reportsOf(profile.id);
        // The same file each time: the counter counts uploads, not different files.
        for (int i = 0; i < 1250; ++i)
            events(WorkerEvent::uploaded(QStringLiteral("index.html"), Fingerprint{1, 2, 3}));
        // This 1250 is the pending count, independent of the loop above. It too has four digits,
        // enough for a group separator to show.
        events(WorkerEvent::status(QStringLiteral("Watching"), QString(), 1250));
        // Reports show at their pace: the last of the burst within a moment.
        QTRY_COMPARE(pane.text("uploadedValue"), QStringLiteral("1250"));
        QCOMPARE(pane.text("pendingValue"), QStringLiteral("1250"));
        QCOMPARE(pane.text("portLabel"), QStringLiteral("Port 10021"));
        // An upload happened: the last upload is a relative time now.
        const QString elapsed = pane.text("lastUploadValue");
        // Both "3 sec" and "1 min, 1 sec" end this way, so a slow run does not fail here.
        QVERIFY(elapsed.endsWith(QStringLiteral("sec")));
        // It counts on while the pane is shown.
        QTRY_VERIFY_WITH_TIMEOUT(pane.text("lastUploadValue") != elapsed, 4000);
        // And the header offers pausing, in the secondary tint.
        QCOMPARE(pane.button("toggleButton")->text(), QStringLiteral("Pause watching"));
        QVERIFY(pane.button("toggleButton")->property("tint").value<QColor>() != kit::colors::teal);
        model->shutdown();
    }

    // From a minute up the text names two neighbouring units and drops the rest: 86400 + 7200
    // seconds is "1 day, 2 hr", and 3600 seconds keeps its zero as "1 hr, 0 min". Only the day
    // takes a plural, as the rows for one and three days show.
    void relativeTimes_data()
    {
        QTest::addColumn<qint64>("seconds");
        // A plain literal streamed into a row is stored as a QString, so the column has to be
        // declared as one for QFETCH to find the right type.
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 sec";
        QTest::newRow("59") << qint64(59) << "59 sec";
        QTest::newRow("61") << qint64(61) << "1 min, 1 sec";
        QTest::newRow("3600") << qint64(3600) << "1 hr, 0 min";
        QTest::newRow("a day") << qint64(86400 + 7200) << "1 day, 2 hr";
        QTest::newRow("days") << qint64(3 * 86400) << "3 days, 0 hr";
        // A clock set back shows no negative time.
        QTest::newRow("future") << qint64(-5) << "0 sec";
    }

    void relativeTimes()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        // The present moment is passed in as the second argument, so the result does not depend on
        // the clock. The row with -5 puts it five seconds before the event.
        const QDateTime then = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        QCOMPARE(relativeTime(then, then.addSecs(seconds)), text);
    }

    void theSkipConfirmationStartsOnlyWhenAccepted()
    {
        ShellFolder folder;
        const Profile profile = failingProfile(folder);
        Pane pane(folder, {profile});
        AppModel *const model = &pane.model();
        // The profile is switched on, so its check starts without a click and fails on the closed
        // port. The buttons tested next belong to that failure, so it has to be in the model
        // first.
        QVERIFY(waitFor(10, [&] { return model->checkFailures().contains(profile.id); }));
        QVERIFY(pane.button("retryCheckButton")->isVisible());
        QVERIFY(pane.button("startWithoutCheckButton")->isVisible());
        QCOMPARE(pane.find<StatusSymbol>(QStringLiteral("statusSymbol"))->currentLook().symbol,
                 kit::Symbol::exclamationmarkCircle);

        StatusCard *card = pane.window.detail()->statusCard();
        QTest::mouseClick(pane.button("startWithoutCheckButton"), Qt::LeftButton);
        // Read straight after the click, so the box has to open without blocking. With a nested
        // exec() the mouseClick() above would not return until somebody closed the box.
        QMessageBox *box = card->confirmation();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Start without comparing server files?"));
        QCOMPARE(box->informativeText(),
                 QStringLiteral("Queued local edits may overwrite newer server files. Use this only if you want to "
                                "proceed without a successful comparison."));
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        // The box may go only on a later turn of the event loop. The second attempt below starts
        // once confirmation() is null again.
        QTRY_VERIFY(!card->confirmation());
        QCOMPARE(countOf(activityTexts(*model, profile.id), skipped), 0);

        QTest::mouseClick(pane.button("startWithoutCheckButton"), Qt::LeftButton);
        // Fetched again, because the pointer from the first attempt belongs to a box that is gone.
        box = card->confirmation();
        QVERIFY(box);
        QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("startWithoutCheckingButton")), Qt::LeftButton);
        QTRY_VERIFY(!card->confirmation());
        QCOMPARE(countOf(activityTexts(*model, profile.id), skipped), 1);
        model->shutdown();
    }

    void aPendingReviewComesBeforeTheRetryRow()
    {
        ShellFolder folder;
        const Profile profile = failingProfile(folder);
        Pane pane(folder, {profile});
        AppModel *const model = &pane.model();
        // Lets the real check fail before the state is set by hand, so that a late result cannot
        // change it halfway through the test.
        QVERIFY(waitFor(10, [&] { return model->checkFailures().contains(profile.id); }));
        AppModelTesting::installJob(*model, profile.id);
        // Finishing the check with one changed remote file leaves a review pending instead of
        // going straight on to watching.
        AppModelTesting::finishCheck(*model, profile.id,
                                     {RemoteChange{QStringLiteral("index.html"), Fingerprint{1, 2, 3}, 100, false}},
                                     password);
        QVERIFY(model->reviews().contains(profile.id));
        QVERIFY(pane.button("reviewButton")->isVisible());
        QCOMPARE(pane.text("statusTitle"), QStringLiteral("Review remote changes"));

        // A failed check besides the pending review: both rows show, the
        // review button above the retry row.
        AppModelTesting::setCheckFailure(*model, profile.id, QStringLiteral("Could not connect."));
        QAbstractButton *review = pane.button("reviewButton");
        QAbstractButton *retry = pane.button("retryCheckButton");
        QVERIFY(review->isVisible());
        QVERIFY(retry->isVisible());
        QVERIFY(pane.button("startWithoutCheckButton")->isVisible());
        QWidget *card = pane.window.detail()->statusCard();
        // Compares the bottom edge of one button with the top edge of the other, both mapped into
        // the card because they may have different parents. A review button at y 40 that is 30
        // high ends at 70, so the retry button has to start at 70 or lower; touching is allowed.
        QVERIFY(review->mapTo(card, QPoint(0, review->height())).y()
                <= retry->mapTo(card, QPoint(0, 0)).y());

        // Cleared so that the review found below can only come from the click, whether or not
        // finishing the check had already presented it.
        model->setPresentedReview(std::nullopt);
        QTest::mouseClick(pane.button("reviewButton"), Qt::LeftButton);
        // Also guards the next line: QVERIFY leaves the test when nothing is presented, before the
        // optional is dereferenced.
        QVERIFY(model->presentedReview());
        QCOMPARE(model->presentedReview()->id, profile.id);
        model->shutdown();
    }

    void theStartButtonTogglesTheProfile()
    {
        ShellFolder folder;
        // A silent server keeps the check under way for as long as the test looks at it. On a
        // closed port it would fail, perhaps before the arrows were seen turning.
        SilentServer server;
        const Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), server.port());
        Pane pane(folder, {profile});
        AppModel *const model = &pane.model();
        QTest::mouseClick(pane.button("toggleButton"), Qt::LeftButton);
        // The click itself makes the profile run, before the server has had any say, so no wait is
        // needed.
        QVERIFY(model->running(profile.id));
        QCOMPARE(pane.button("toggleButton")->text(), QStringLiteral("Pause watching"));
        // The server never answers: the check is under way and the arrows turn.
        auto *symbol = pane.find<StatusSymbol>(QStringLiteral("statusSymbol"));
        // The check gets under way after the click has returned, hence the wait.
        QTRY_VERIFY(symbol->turning());
        QCOMPARE(symbol->accessibleName(), QStringLiteral("Sync in progress"));

        QTest::mouseClick(pane.button("toggleButton"), Qt::LeftButton);
        QVERIFY(!model->running(profile.id));
        QCOMPARE(pane.button("toggleButton")->text(), QStringLiteral("Start watching"));
        QCOMPARE(pane.text("statusTitle"), QStringLiteral("Paused"));
        // Pausing has to stop the arrows at once, although the check never got an answer.
        QVERIFY(!symbol->turning());
    }

    void reportsShowAtTheirPaceAndAClickAtOnce()
    {
        ShellFolder folder;
        const Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
        Pane pane(folder, {profile});
        AppModel *const model = &pane.model();
        const auto events = pane.reportsOf(profile.id);
        // The installed job alone makes the header offer pausing; the profile was not switched on
        // and nobody clicked.
        QCOMPARE(pane.button("toggleButton")->text(), QStringLiteral("Pause watching"));

        // A burst of reports: the last of it shows within a moment.
        for (int i = 0; i < 20; ++i) {
            // The pending count runs from 20 down to 1 while i goes from 0 to 19, so the last
            // status names "f19.html" with one file pending.
            events(WorkerEvent::status(QStringLiteral("Uploading"), QStringLiteral("f%1.html").arg(i), 20 - i));
            events(WorkerEvent::uploaded(QStringLiteral("f%1.html").arg(i), Fingerprint{1, 2, 3}));
        }
        // Only the final values are awaited. How many of the steps between were drawn is left
        // open, since the pane may skip them.
        QTRY_COMPARE(pane.text("uploadedValue"), QStringLiteral("20"));
        QTRY_COMPARE(pane.text("statusDetail"), QStringLiteral("f19.html"));

        // A person's click right after a report shows at once.
        events(WorkerEvent::status(QStringLiteral("Uploading"), QStringLiteral("last.html"), 1));
        // The report may still be waiting to be shown when the click arrives. The plain compares
        // below demand the paused state without any further wait.
        QTest::mouseClick(pane.button("toggleButton"), Qt::LeftButton);
        QCOMPARE(pane.button("toggleButton")->text(), QStringLiteral("Start watching"));
        QCOMPARE(pane.text("statusTitle"), QStringLiteral("Paused"));
        model->shutdown();
    }

    // The two TLS kinds share the shield and differ only in their label; the open lock is for
    // plain FTP alone.
    void routesShowTheConnectionFacts_data()
    {
        QTest::addColumn<TransferProtocol>("protocol");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lock");
        QTest::newRow("ftp") << TransferProtocol::ftp << "FTP" << "lock.open";
        QTest::newRow("ftps") << TransferProtocol::ftps << "FTPS (TLS)" << "lock.shield";
        QTest::newRow("implicit") << TransferProtocol::implicitTLS << "FTPS (implicit TLS)" << "lock.shield";
    }

    void routesShowTheConnectionFacts()
    {
        QFETCH(TransferProtocol, protocol);
        QFETCH(QString, text);
        QFETCH(QString, lock);
        ShellFolder folder;
        // The same port goes with each protocol: the label shows the profile's own port, not the
        // usual one for the protocol.
        Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), 990);
        profile.transport = protocol;
        // The "%" has to come out unchanged: the path is shown as plain text, neither decoded like
        // a URL nor used as a format.
        profile.remoteFolder = QStringLiteral("/public_html/100%");
        Pane pane(folder, {profile});
        QCOMPARE(pane.text("protocolLabel"), text);
        QCOMPARE(pane.find<kit::SymbolView>(QStringLiteral("protocolSymbol"))->symbol(), lock);
        QCOMPARE(pane.text("portLabel"), QStringLiteral("Port 990"));
        QCOMPARE(pane.find<PathText>(QStringLiteral("remoteFolderPath"))->text(), profile.remoteFolder);
        QCOMPARE(pane.find<PathText>(QStringLiteral("localFolderPath"))->text(), profile.localFolder);
    }

    // A path with no break point wraps anywhere, up to three lines; what
    // is beyond is cut. Its text stays the path, verbatim.
    void aLongPathWrapsToAtMostThreeLines()
    {
        ShellFolder folder;
        Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
        Pane pane(folder, {profile});
        AppModel *const model = &pane.model();
        auto *path = pane.find<PathText>(QStringLiteral("remoteFolderPath"));
        // The expected height is the number of lines times this, plus 2 pixels. With a spacing of
        // 17 that makes 19, 36 and 53 for one, two and three lines.
        const int line = QFontMetrics(path->font()).lineSpacing();
        // The number of characters per line is worked out from this width, so the layout has to
        // have given the path its real one first.
        QTRY_VERIFY(path->width() > 100);
        QCOMPARE(path->height(), line + 2);

        const QString unbroken = QString(400, QLatin1Char('x'));
        const int charsPerLine = path->width() / QFontMetrics(path->font()).horizontalAdvance(QLatin1Char('x'));
        // Five characters more than a full line of "x" holds: enough to spill onto a second line
        // and far from filling it. At 300 pixels and 7 per character, 42 fit and the text has 47.
        const QString twoLines = QString(charsPerLine + 5, QLatin1Char('y'));
        struct Case {
            QString remote;
            int lines;
        };
        // The short path comes last, so the height has to shrink from three lines to one and not
        // only grow.
        for (const Case &shown : {Case{twoLines, 2}, Case{unbroken, 3}, Case{QStringLiteral("/public_html"), 1}}) {
            profile.remoteFolder = shown.remote;
            // Saving the changed profile is what refreshes the pane. The text is expected at once,
            // the height only after the layout has caught up.
            model->save(profile, password, std::nullopt);
            QCOMPARE(path->text(), shown.remote);
            // Wrapping and cutting are a matter of display only: no line break or ellipsis may get
            // into the content, or copying would give a wrong path.
            QCOMPARE(path->toPlainText(), shown.remote);
            QTRY_COMPARE(path->height(), line * shown.lines + 2);
        }
        profile.remoteFolder = unbroken;
        model->save(profile, password, std::nullopt);
        // Proves that the next compare really sees a cut. At 42 characters a line, 400 need 10
        // lines, of which maxLines are shown.
        QVERIFY(path->lineCountAt(path->width()) > PathText::maxLines);
        QTRY_COMPARE(path->height(), line * PathText::maxLines + 2);
        // Selectable: the whole path copies as it is.
        path->selectAll();
        path->copy();
        // All 400 characters arrive, including those cut from view.
        QCOMPARE(QGuiApplication::clipboard()->text(), unbroken);
        model->shutdown();
    }

    // A selection that is present but has no rules counts as custom; only an absent one falls back
    // to the initial download's. With both absent the text speaks of the whole local folder.
    void theContentsButtonSaysWhatIsSynced_data()
    {
        QTest::addColumn<std::optional<DownloadSelection>>("sync");
        QTest::addColumn<std::optional<DownloadSelection>>("initial");
        QTest::addColumn<QString>("help");
        DownloadSelection custom;
        custom.set(RelativePath(QStringLiteral("docs")), true);
        const DownloadSelection everything = DownloadSelection::everything();
        // The empty optional is written with its full type because a streamed value has to match
        // the type of its column; a bare std::nullopt would not.
        QTest::newRow("none") << std::optional<DownloadSelection>() << std::optional<DownloadSelection>()
                              << "All files in the local folder";
        QTest::newRow("everything") << std::optional(everything) << std::optional<DownloadSelection>()
                                    << "All non-excluded files and folders";
        QTest::newRow("no rules") << std::optional(DownloadSelection()) << std::optional<DownloadSelection>()
                                  << "Custom file and folder selection";
        QTest::newRow("custom") << std::optional(custom) << std::optional<DownloadSelection>()
                                << "Custom file and folder selection";
        QTest::newRow("falls back to the initial download") << std::optional<DownloadSelection>()
                                                            << std::optional(everything)
                                                            << "All non-excluded files and folders";
    }

    void theContentsButtonSaysWhatIsSynced()
    {
        QFETCH(std::optional<DownloadSelection>, sync);
        QFETCH(std::optional<DownloadSelection>, initial);
        QFETCH(QString, help);
        Profile profile;
        profile.syncSelection = sync;
        profile.initialDownloadSelection = initial;
        // A static function that needs nothing but the profile, so this test builds no window.
        QCOMPARE(RoutesCard::syncContentsHelp(profile), help);
    }

    void theFolderOpenerOpensOnlyAnExistingFolder()
    {
        FileUrls urls;
        // Holds for the whole process until it is unset: opening a "file" URL now appends to
        // urls.opened instead of starting a file manager.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
        ShellFolder folder;
        const QString local = folder.localFolder(QStringLiteral("site"));
        Pane pane(folder, {loopbackProfile(local, closedPort())});
        AppModel *const model = &pane.model();
        const QString failure = QStringLiteral(
            "Could not open the local folder in the file manager. Check that the folder is still available.");

        // Both the route's link and the toolbar's button.
        QTest::mouseClick(pane.button("openInFileManagerButton"), Qt::LeftButton);
        QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(local)});
        QCOMPARE(model->alert(), std::nullopt);
        // The toolbar lies outside the detail pane, where Pane::button() does not look, so the
        // search starts from the window.
        QTest::mouseClick(pane.window.findChild<QToolButton *>(QStringLiteral("openLocalFolderActionButton")),
                          Qt::LeftButton);
        QCOMPARE(urls.opened.size(), 2);
        QCOMPARE(model->alert(), std::nullopt);

        // Removed while the pane is up: the folder has to be looked at on each click, not
        // remembered from when the profile was loaded.
        QVERIFY(QDir(local).removeRecursively());
        QTest::mouseClick(pane.button("openInFileManagerButton"), Qt::LeftButton);
        QCOMPARE(model->alert(), std::optional<QString>(failure));
        // Cleared so that the second button has to raise the alert by itself.
        model->setAlert(std::nullopt);
        QTest::mouseClick(pane.window.findChild<QToolButton *>(QStringLiteral("openLocalFolderActionButton")),
                          Qt::LeftButton);
        QCOMPARE(model->alert(), std::optional<QString>(failure));
        QCOMPARE(urls.opened.size(), 2);

        // A file in the folder's place is not opened (it would be launched).
        QFile file(local);
        // Opening for writing creates the file, which works only because the folder of the same
        // name was removed above.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        model->setAlert(std::nullopt);
        QTest::mouseClick(pane.button("openInFileManagerButton"), Qt::LeftButton);
        QCOMPARE(model->alert(), std::optional<QString>(failure));
        QCOMPARE(urls.opened.size(), 2);
        // The next test, withoutAFolderOpenerTheAlertSaysSo(), needs requests to go to the
        // platform again; this handler would go on answering them.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    // An existing folder that the desktop cannot open (offscreen there is
    // no opener at all) is not called missing.
    void withoutAFolderOpenerTheAlertSaysSo()
    {
        ShellFolder folder;
        const QString local = folder.localFolder(QStringLiteral("site"));
        Pane pane(folder, {loopbackProfile(local, closedPort())});
        AppModel *const model = &pane.model();
        const QString failure = QStringLiteral("Could not open the local folder in the file manager. The desktop's "
                                               "folder opener (xdg-open) is missing or did not start.");
        // No URL handler is set here, so the request reaches the platform. On a real desktop this
        // click could open a file manager and leave no alert, so the test depends on running
        // offscreen.
        QTest::mouseClick(pane.button("openInFileManagerButton"), Qt::LeftButton);
        QCOMPARE(model->alert(), std::optional<QString>(failure));
        model->setAlert(std::nullopt);
        QTest::mouseClick(pane.window.findChild<QToolButton *>(QStringLiteral("openLocalFolderActionButton")),
                          Qt::LeftButton);
        QCOMPARE(model->alert(), std::optional<QString>(failure));
    }

    // The error flag wins over the text. Otherwise the upload arrow needs "Uploaded" from the very
    // first character and with its capital, so " Uploaded index.html" and "uploaded index.html"
    // both get the dotted circle.
    void activityMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        QTest::addColumn<kit::Symbol>("symbol");
        QTest::addColumn<QColor>("color");
        const QColor teal = kit::colors::teal;
        const QColor orange = kit::colors::orange;
        const kit::Symbol upload = kit::Symbol::arrowUpCircle;
        const kit::Symbol error = kit::Symbol::exclamationmarkCircle;
        const kit::Symbol other = kit::Symbol::circleDotted;
        QTest::newRow("upload") << "Uploaded index.html" << false << upload << teal;
        QTest::newRow("failed upload") << "Uploaded index.html" << true << error << orange;
        QTest::newRow("error") << "curl: (7) Failed" << true << error << orange;
        QTest::newRow("started") << "Watching started." << false << other << teal;
        QTest::newRow("paused") << "Watching paused." << false << other << teal;
        QTest::newRow("lower case") << "uploaded index.html" << false << other << teal;
        QTest::newRow("space first") << " Uploaded index.html" << false << other << teal;
    }

    void activityMarks()
    {
        QFETCH(QString, text);
        QFETCH(bool, error);
        QFETCH(kit::Symbol, symbol);
        QFETCH(QColor, color);
        // The mark depends on the entry alone, so no card is built. The parentheses around the
        // expected value keep the comma inside its braces from splitting the macro's arguments.
        QCOMPARE(ActivityCard::mark(Activity(text, error)), (ActivityCard::Mark{symbol, color}));
    }

    void activityRowsFollowTheLog()
    {
        ShellFolder folder;
        const Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
        Pane pane(folder, {profile});
        AppModel *const model = &pane.model();
        ActivityCard *card = pane.window.detail()->activityCard();
        QVERIFY(card->rowIds().isEmpty());

        const auto events = pane.reportsOf(profile.id);
        events(WorkerEvent::activity(QStringLiteral("Watching started."), false));
        // The first report after a quiet spell shows at once, so plain checks will do. The two
        // that follow closely may be held back and are awaited further down.
        QVERIFY(!pane.find<QWidget>(QStringLiteral("activityEmpty"))->isVisible());
        QCOMPARE(card->rowIds().size(), 1);
        const QAbstractItemModel &rows = card->rows();
        // A persistent index follows its row only if the model announces each insertion. A model
        // that reset itself for every new line would make it invalid.
        const QPersistentModelIndex firstRow = rows.index(0, 0);

        events(WorkerEvent::uploaded(QStringLiteral("a.txt"), Fingerprint{1, 2, 3}));
        events(WorkerEvent::activity(QStringLiteral("curl: (7) Failed"), true));
        // The log runs from newest to oldest, and the rows have to keep that order: the failed
        // line first, then the upload, then the start.
        const QList<Activity> &log = model->status(profile.id).activity;
        QList<QUuid> ids;
        for (const Activity &line : log)
            ids.append(line.id);
        QTRY_COMPARE(card->rowIds(), ids);
        // The row already shown stays the same row, now at the bottom.
        QVERIFY(firstRow.isValid());
        // Two lines came in on top, which moved it from row 0 to row 2.
        QCOMPARE(firstRow.row(), 2);
        QStringList symbols;
        for (int row = 0; row < rows.rowCount(); ++row)
            symbols.append(rows.index(row, 0).data(ActivityListModel::symbolRole).toString());
        QCOMPARE(symbols, (QStringList{QStringLiteral("exclamationmark.circle"), QStringLiteral("arrow.up.circle"),
                                       QStringLiteral("circle.dotted")}));
        QCOMPARE(rows.index(0, 0).data(ActivityListModel::colorRole).value<QColor>(), kit::colors::orange);
        QCOMPARE(rows.index(0, 0).data().toString(), QStringLiteral("curl: (7) Failed"));
        const QString time = ActivityListModel::timeOfDay(log.first().date);
        QCOMPARE(rows.index(0, 0).data(ActivityListModel::timeRole).toString(), time);
        // Assistive tools get the line and its time as one string, with the text first.
        QCOMPARE(rows.index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("curl: (7) Failed, ") + time);

        // The list is as tall as its rows, and a long text wraps onto more
        // lines rather than being cut.
        ActivityList *list = card->list();
        // bottom() is the last pixel inside the row, so the height is one more: a last row that
        // ends at pixel 89 makes a list 90 high. The list therefore shows all its rows without
        // scrolling.
        QTRY_COMPARE(list->height(), list->visualRect(rows.index(2, 0)).bottom() + 1);
        const int oneLine = list->visualRect(rows.index(0, 0)).height();
        // 80 times five characters make 400, too long for one line at the window's starting width.
        events(WorkerEvent::activity(QStringLiteral("word ").repeated(80), false));
        // The margin of 10 pixels keeps a difference of a pixel or two from passing for a wrapped
        // line.
        QTRY_VERIFY(list->visualRect(rows.index(0, 0)).height() > oneLine + 10);
        QTRY_COMPARE(list->height(), list->visualRect(rows.index(3, 0)).bottom() + 1);
        // A wider window wraps it onto fewer lines, and the list shrinks.
        const int narrow = list->visualRect(rows.index(0, 0)).height();
        const int tall = list->height();
        // Row heights depend on the width, so the list has to measure its rows again after a
        // resize and then fit its own height to them.
        pane.window.resize(pane.window.width() + 500, pane.window.height());
        QTRY_VERIFY(list->visualRect(rows.index(0, 0)).height() < narrow);
        QTRY_VERIFY(list->height() < tall);
        QTRY_COMPARE(list->height(), list->visualRect(rows.index(3, 0)).bottom() + 1);

        // Ctrl+C copies the current row's text.
        list->setCurrentIndex(rows.index(1, 0));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("curl: (7) Failed"));

        // The log is capped at 150 lines, every one of them listed.
        for (int i = 0; i < 200; ++i)
            events(WorkerEvent::activity(QStringLiteral("line %1").arg(i), false));
        QTRY_COMPARE(card->rowIds().size(), 150);
        QCOMPARE(card->rowIds().first(), model->status(profile.id).activity.first().id);
        QCOMPARE(card->rowIds().last(), model->status(profile.id).activity.last().id);
        // It pointed at the oldest line, which was dropped. The index has to become invalid rather
        // than slide onto another line.
        QVERIFY(!firstRow.isValid());
        // The long line has fallen off the end: the list lost its height too.
        QTRY_COMPARE(list->height(), list->visualRect(rows.index(149, 0)).bottom() + 1);
        // Only short lines are left, so all rows are equally high: at 40 pixels each, the list
        // would be 6000 high.
        QCOMPARE(list->height(), 150 * list->visualRect(rows.index(0, 0)).height());
        model->shutdown();
    }

    void aLineKeepsTheTimeItWasShownWith()
    {
        ShellFolder folder;
        const Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
        Pane pane(folder, {profile});
        AppModel *const model = &pane.model();
        const auto events = pane.reportsOf(profile.id);
        events(WorkerEvent::activity(QStringLiteral("Watching started."), false));
        const QAbstractItemModel &rows = pane.window.detail()->activityCard()->rows();
        // Taken before the locale changes. The row has to keep this finished text; formatting the
        // date anew on each request would change it below.
        const QString shown = rows.index(0, 0).data(ActivityListModel::timeRole).toString();
        QCOMPARE(shown, ActivityListModel::timeOfDay(model->status(profile.id).activity.first().date));

        // A locale whose times read otherwise (a 12-hour clock) applies to
        // the lines logged from then on only.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        events(WorkerEvent::activity(QStringLiteral("Watching paused."), false));
        const QString later = ActivityListModel::timeOfDay(model->status(profile.id).activity.first().date);
        // Makes sure that the two locales really write the time differently, as in 14:05 against
        // 2:05 PM. If they agreed, the compares below would pass even with nothing kept.
        QVERIFY(later != shown);
        QTRY_COMPARE(rows.index(0, 0).data(ActivityListModel::timeRole).toString(), later);
        // The older line has moved down to row 1 and still carries its first time, in the spoken
        // text as well.
        QCOMPARE(rows.index(1, 0).data(ActivityListModel::timeRole).toString(), shown);
        QCOMPARE(rows.index(1, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Watching started., ") + shown);
        model->shutdown();
    }

    void aClickedLineCanBeSelectedAndCopied()
    {
        ShellFolder folder;
        const Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
        Pane pane(folder, {profile});
        AppModel *const model = &pane.model();
        const auto events = pane.reportsOf(profile.id);
        const QString first = QStringLiteral("Uploaded site/index.html");
        const QString second = QStringLiteral("curl: (7) Failed to connect to the server");
        events(WorkerEvent::activity(first, false));
        events(WorkerEvent::activity(second, true));
        ActivityList *list = pane.window.detail()->activityCard()->list();
        const QAbstractItemModel &rows = pane.window.detail()->activityCard()->rows();
        // The click positions below are taken from the rows' rectangles, so the layout has to have
        // settled first.
        QTRY_COMPARE(list->height(), list->visualRect(rows.index(1, 0)).bottom() + 1);
        // Asks the list again on each call, since the label comes and goes with the opened line.
        // The cast passes null through, which means that no line is open.
        const auto textOf = [&] { return qobject_cast<QLabel *>(list->lineText()); };
        QVERIFY(!textOf());

        // A click on the row's time opens its text, selectable, where the
        // row showed it; a drag over it then selects part of it.
        const QRect firstRow = list->visualRect(rows.index(1, 0));
        // Grabs just this row's pixels and converts them to one fixed format, so that two grabs
        // differ only where the picture does.
        const auto look = [&] {
            return list->viewport()->grab(firstRow).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QImage painted = look();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(firstRow.right() - 5, firstRow.top() + 15));
        QLabel *text = textOf();
        QVERIFY(text);
        // The row looks as it did: the label draws the text the row no
        // longer paints, in the same place.
        QCOMPARE(look(), painted);
        QCOMPARE(text->objectName(), QStringLiteral("activityLineText"));
        QCOMPARE(text->text(), first);
        QVERIFY(text->isVisible());
        QVERIFY(firstRow.contains(text->geometry()));
        QVERIFY(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        const QFontMetrics metrics(text->font());
        const int middle = text->height() / 2;
        // The drag runs from the label's left edge to the width of "Uploaded" in the label's own
        // font, so it ends just behind the eighth letter.
        QTest::mousePress(text, Qt::LeftButton, {}, QPoint(0, middle));
        QTest::mouseMove(text, QPoint(metrics.horizontalAdvance(QStringLiteral("Uploaded")), middle));
        QTest::mouseRelease(text, Qt::LeftButton, {},
                            QPoint(metrics.horizontalAdvance(QStringLiteral("Uploaded")), middle));
        QCOMPARE(text->selectedText(), QStringLiteral("Uploaded"));
        // Sent to the label and not to the list, whose own Ctrl+C copies the text of the whole
        // current row.
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Uploaded"));
        // Select all takes the whole line.
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), first);

        // A press on another row's text opens it there and selects as the
        // mouse drags on, in one gesture; the first row gives its text up.
        const QRect secondRow = list->visualRect(rows.index(0, 0));
        const int textLeft = text->geometry().left();
        // Half a label's height is added so that the press lands at mid-text: with the row's top
        // at 0 and a label 16 high, y is 19.
        const int y = secondRow.top() + 11 + middle;
        // The widget that was pressed goes on receiving the mouse until the release, so the move
        // and the release go to the viewport too. The list has to open the label on the press and
        // pass the rest of the drag on to it.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(textLeft, y));
        const QPoint end(textLeft + metrics.horizontalAdvance(QStringLiteral("curl: (7)")), y);
        QTest::mouseMove(list->viewport(), end);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, end);
        // Fetched anew: the first row's label may be gone by now, so the earlier pointer is not
        // used from here on.
        QLabel *moved = textOf();
        QVERIFY(moved);
        QCOMPARE(moved->text(), second);
        // The old label may be deleted only on a later turn of the event loop, hence the wait for
        // the count to come down to one.
        QTRY_COMPARE(list->findChildren<QLabel *>(QStringLiteral("activityLineText")).size(), 1);
        QCOMPARE(moved->selectedText(), QStringLiteral("curl: (7)"));
        QTest::keyClick(moved, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("curl: (7)"));

        // A line logged on top moves the row down, and its text with it.
        events(WorkerEvent::activity(QStringLiteral("Watching paused."), false));
        // The same pointer is used on purpose: the open label has to be moved along with its row,
        // not replaced, when a line is inserted above it.
        QTRY_VERIFY(list->visualRect(rows.index(1, 0)).contains(moved->geometry()));
        QCOMPARE(moved->text(), second);
        model->shutdown();
    }

    void anotherProfileShowsItsOwnLog()
    {
        ShellFolder folder;
        const Profile first = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort(), QStringLiteral("A"));
        const Profile second = loopbackProfile(folder.localFolder(QStringLiteral("b")), closedPort(), QStringLiteral("B"));
        Pane pane(folder, {first, second});
        AppModel *const model = &pane.model();
        // Each call gives its profile a job of its own, so the hidden profile gathers a log just
        // like the one on show.
        const auto log = [&](const Profile &profile, int lines) {
            const auto events = pane.reportsOf(profile.id);
            for (int i = 0; i < lines; ++i)
                events(WorkerEvent::activity(profile.name + QString::number(i), false));
        };
        const auto ids = [&](const Profile &profile) {
            QList<QUuid> ids;
            for (const Activity &line : model->status(profile.id).activity)
                ids.append(line.id);
            return ids;
        };
        // Different lengths, so that rows left over from the other profile would show in the
        // count.
        log(first, 3);
        log(second, 5);
        ActivityCard *card = pane.window.detail()->activityCard();
        QTRY_COMPARE(card->rowIds(), ids(first));
        // A change of selection has to show at once, unlike worker reports, so the compares after
        // it do not wait.
        model->setSelection(second.id);
        QCOMPARE(card->rowIds(), ids(second));
        QCOMPARE(card->rows().rowCount(), 5);
        // Going back checks the other direction: the five rows have to shrink to three again.
        model->setSelection(first.id);
        QCOMPARE(card->rowIds(), ids(first));
        QCOMPARE(card->rows().rowCount(), 3);
        model->shutdown();
    }
};

// Creates the application object that widgets need and then runs the private slots. The include
// below it is required because FileUrls and DetailTest declare Q_OBJECT in a .cpp file.
QTEST_MAIN(DetailTest)
#include "detail_test.moc"
