// The main window on real widgets: the empty state, the sidebar's rows and
// dots, the openers of the editor and the remove confirmation, the File
// menu, names on one line, the Tab path and focus, literal texts and the
// fixed captions.

#include "AppModelTesting.h"
#include "ShellTestSupport.h"
#include "ShownText.h"
#include "SidebarRows.h"

#include "app/detail/ActivityCard.h"
#include "app/process/Application.h"
#include "app/window/EmptyState.h"
#include "app/window/MainWindow.h"
#include "app/window/Notifications.h"
#include "app/detail/ProfileDetail.h"
#include "app/sheets/RemoteChangesView.h"
#include "app/sheets/SheetPresenter.h"
#include "app/window/Sidebar.h"
#include "app/window/SidebarModel.h"
#include "app/window/SidebarRowDelegate.h"
#include "app/detail/StatusCard.h"
#include "app/tray/Tray.h"
#include "kit/ScreenFit.h"
#include "kit/TextStyle.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

Q_DECLARE_METATYPE(std::optional<corvane::Profile>)

namespace {

// The main window over the model, shown.
struct Window : AppScene {
    Window(const ProfileFolder &folder, const QList<Profile> &profiles) : AppScene(folder, profiles, Parts::window) { show(); }

    MainWindow &window = AppScene::window();
    Notifications &notifications = AppScene::notifications();

    QWidget *page() const { return window.findChild<QStackedWidget *>(QStringLiteral("detailStack"))->currentWidget(); }
    bool showsEmptyState() const { return page() == window.emptyState(); }
    QAbstractButton *button(const QString &name) const { return window.findChild<QAbstractButton *>(name); }

    QListView &list() const { return *window.sidebar()->list(); }
    // The rows of the sidebar, top to bottom.
    QList<QModelIndex> rows() const { return sidebarRows(list()); }
    // The name as the row shows it, and its status title.
    QString rowName(int row) const { return shownName(list(), rows().at(row)).text; }
    QString rowTitle(int row) const { return rows().at(row).data(SidebarModel::statusTitleRole).toString(); }
    // The colour the row's status dot is painted in.
    QRgb dot(int row) const { return dotColor(list(), rows().at(row)).rgba(); }
};

// The widgets that Tab visits from start, in order, until the focus comes
// round again.
QList<QWidget *> tabChain(QWidget *start)
{
    QList<QWidget *> visited;
    start->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 200; ++step) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || visited.contains(focus))
            break;
        visited.append(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return visited;
}

// The buttons of the window that the user sees and can press.
QList<QAbstractButton *> pressableButtons(const QWidget &window)
{
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(&window) && button->isEnabled() && button->window() == &window)
            buttons.append(button);
    }
    return buttons;
}

// Whether the widget looks different with the keyboard focus than without.
bool showsFocus(QWidget *widget, QWidget *elsewhere)
{
    elsewhere->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage without = widget->grab().toImage();
    widget->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const bool focused = widget->hasFocus();
    return focused && widget->grab().toImage() != without;
}

QColor grey()
{
    return kit::withAlpha(kit::toneColor(QApplication::palette(), kit::Tone::secondary), 0.55 * 0.4);
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void withoutProfilesTheEmptyStateShowsAndNoToolbar()
    {
        ShellFolder folder;
        Window shown(folder, {});
        QVERIFY(shown.showsEmptyState());
        // The profile page and its toolbar are made only when a profile shows.
        QVERIFY(!shown.window.profileToolBar() || !shown.window.profileToolBar()->isVisible());
        QVERIFY(shown.rows().isEmpty());
        QVERIFY(shown.button(QStringLiteral("createFirstProfileButton"))->isVisible());
        QCOMPARE(shown.window.windowTitle(), QStringLiteral("Corvane"));
    }

    // The window shows before the saved profiles are read, then fills in:
    // at no moment does it claim there are none.
    void theWindowShowsFirstAndNeverTheEmptyStateWhileLoading()
    {
        ShellFolder folder;
        Profile first = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort(), QStringLiteral("First"));
        AppScene scene(folder, {first}, AppModel::Loading::onRequest);
        Application &application = scene.app();
        auto *stack = application.window().findChild<QStackedWidget *>(QStringLiteral("detailStack"));
        QList<QString> pages{stack->currentWidget()->objectName()};
        connect(stack, &QStackedWidget::currentChanged, stack,
                [&] { pages.append(stack->currentWidget()->objectName()); });
        QCOMPARE(pages.first(), QStringLiteral("loadingState"));
        QVERIFY(!application.model().loaded());

        application.show();
        QVERIFY(QTest::qWaitForWindowExposed(&application.window()));
        QTRY_VERIFY(application.model().loaded());
        QTRY_COMPARE(application.window().sidebar()->list()->model()->rowCount(), 1);
        QCOMPARE(application.model().selection(), first.id);
        QVERIFY(!pages.contains(QStringLiteral("emptyState")));
        QVERIFY(stack->currentWidget() != application.window().emptyState());
        auto *name = application.window().findChild<QLabel *>(QStringLiteral("profileNameTitle"));
        QVERIFY(name);
        QCOMPARE(name->text(), first.name);
    }

    // With nothing saved, the empty state comes once the (empty) state is
    // read, and a store that fails to load ends as the alert.
    void afterLoadingWithoutProfilesTheEmptyStateShows()
    {
        ShellFolder folder;
        Application application(folder.store(), {}, AppModel::Loading::onRequest);
        application.show();
        QVERIFY(QTest::qWaitForWindowExposed(&application.window()));
        auto *stack = application.window().findChild<QStackedWidget *>(QStringLiteral("detailStack"));
        QTRY_VERIFY(stack->currentWidget() == application.window().emptyState());
        QVERIFY(application.model().loaded());
        QVERIFY(!application.model().alert());
    }

    // "New Sync Profile…" before the saved profiles are read opens the
    // editor once they are, so that nothing is saved over a state not yet
    // read.
    void aNewProfileAskedForWhileLoadingOpensOnceLoaded()
    {
        ShellFolder folder;
        Profile first = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort(), QStringLiteral("First"));
        AppScene scene(folder, {first}, AppModel::Loading::onRequest);
        Application &application = scene.app();
        application.window().findChild<QAction *>(QStringLiteral("newSyncProfileAction"))->trigger();
        QVERIFY(!application.sheets().editor());
        application.show();
        QTRY_VERIFY(application.model().loaded());
        QTRY_VERIFY(application.sheets().editor() && application.sheets().editor()->isVisible());
        QCOMPARE(application.model().profiles().size(), 1);
    }

    void aSelectionThatNamesNoProfileShowsTheEmptyState()
    {
        ShellFolder folder;
        const Profile first = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort(), QStringLiteral("A"));
        const Profile second = loopbackProfile(folder.localFolder(QStringLiteral("b")), closedPort(), QStringLiteral("B"));
        Window shown(folder, {first, second});
        AppModel *const model = &shown.model();
        QVERIFY(!shown.showsEmptyState());
        QCOMPARE(shown.window.detail()->profileId(), first.id);
        QVERIFY(shown.window.profileToolBar()->isVisible());

        model->setSelection(QUuid::createUuid());
        QVERIFY(shown.showsEmptyState());
        QVERIFY(!shown.window.profileToolBar()->isVisible());
        QVERIFY(shown.list().selectionModel()->selectedIndexes().isEmpty());

        model->setSelection(std::nullopt);
        QVERIFY(shown.showsEmptyState());

        // Clicking a row selects its profile, and the pane follows.
        QListView *list = &shown.list();
        clickRow(*list, shown.rows().at(1));
        QCOMPARE(model->selection(), std::optional<QUuid>(second.id));
        QCOMPARE(shown.window.detail()->profileId(), second.id);

        // A click below the rows empties the list's selection and so the
        // model's: the pane shows the empty state, not the last profile.
        const QRect last = list->visualRect(shown.rows().at(1));
        QVERIFY(last.bottom() + 20 < list->viewport()->height());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 20));
        QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(model->selection(), std::nullopt);
        QVERIFY(shown.showsEmptyState());
        // Clicking the same row again selects it again.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, last.center());
        QCOMPARE(model->selection(), std::optional<QUuid>(second.id));
        QCOMPARE(shown.window.detail()->profileId(), second.id);
        // Ctrl+click on the selected row deselects it in both.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, last.center());
        QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(model->selection(), std::nullopt);
        QVERIFY(shown.showsEmptyState());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, last.center());
        QCOMPARE(model->selection(), std::optional<QUuid>(second.id));
        // The arrow keys move the selection, and the pane follows.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(model->selection(), std::optional<QUuid>(first.id));
        QCOMPARE(shown.window.detail()->profileId(), first.id);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(model->selection(), std::optional<QUuid>(second.id));

        // Removing the profiles one by one ends with no selection.
        model->remove(second.id);
        QCOMPARE(shown.window.detail()->profileId(), first.id);
        QCOMPARE(shown.rows().size(), 1);
        model->remove(first.id);
        QVERIFY(shown.showsEmptyState());
        QVERIFY(shown.rows().isEmpty());
    }

    void rowsShowNameTitleAndDot()
    {
        ShellFolder folder;
        // Paused: never started. Failing: its check fails and is retried,
        // so it runs with the failed mark. Watching: a job reports it.
        const Profile paused = loopbackProfile(folder.localFolder(QStringLiteral("p")), closedPort(),
                                               QStringLiteral("100% <b>%1</b> & co"));
        Profile failing = loopbackProfile(folder.localFolder(QStringLiteral("f")), closedPort(), QStringLiteral("F"));
        failing.enabled = true;
        const Profile watching = loopbackProfile(folder.localFolder(QStringLiteral("w")), closedPort(),
                                                 QStringLiteral("W"));
        Window shown(folder, {paused, failing, watching});
        AppModel *const model = &shown.model();
        QVERIFY(waitFor(10, [&] { return model->status(failing.id).failed; }));
        const QUuid generation = AppModelTesting::installJob(*model, watching.id);
        AppModelTesting::workerEvents(*model, watching.id, generation)(
            WorkerEvent::status(QStringLiteral("Watching %d"), QStringLiteral("detail"), 0));

        QCOMPARE(shown.rowName(0), paused.name);
        QCOMPARE(shown.rowTitle(0), QStringLiteral("Paused"));
        QCOMPARE(shown.dot(0), grey().rgba());
        QVERIFY(model->running(failing.id));
        QCOMPARE(shown.dot(1), kit::colors::orange.rgba());
        QCOMPARE(shown.rowTitle(2), QStringLiteral("Watching %d"));
        QCOMPARE(shown.dot(2), kit::colors::green.rgba());
        // Assistive technology reads each row's name and status title.
        const QList<AccessibleRow> read = accessibleRows(shown.list());
        QCOMPARE(read.size(), 3);
        QCOMPARE(read.at(0).name, paused.name);
        QCOMPARE(read.at(0).description, QStringLiteral("Paused"));
        QCOMPARE(read.at(2).description, QStringLiteral("Watching %d"));

        // Paused after failing, the mark stays and so does the orange.
        model->toggle(failing.id);
        QVERIFY(!model->running(failing.id));
        QVERIFY(model->status(failing.id).failed);
        QCOMPARE(shown.rowTitle(1), QStringLiteral("Paused"));
        QCOMPARE(shown.dot(1), kit::colors::orange.rgba());
        // The watching profile stopped: grey.
        model->toggle(watching.id);
        QCOMPARE(shown.dot(2), grey().rgba());
        model->shutdown();
    }

    // A name's tabs and line breaks show as spaces wherever it makes one
    // line (a tab would open a menu's shortcut column); the stored name
    // keeps them. A long name is cut with "…" in the sidebar, its whole
    // name in the row's tooltip, and in the tray menu, which stays narrow.
    void namesShowOnOneLineAndLongOnesAreCut()
    {
        ShellFolder folder;
        const QString tabbed = QStringLiteral("Shop\tsite\r\nnew\u2028x");
        const QString oneLine = QStringLiteral("Shop site  new x");
        const Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort(), tabbed);
        const QString longName = QStringLiteral("A very long name for a website & its shop ").repeated(5).trimmed();
        const Profile longOne = loopbackProfile(folder.localFolder(QStringLiteral("b")), closedPort(), longName);
        AppScene scene(folder, {profile, longOne});
        Application &application = scene.app();
        application.show();
        QVERIFY(QTest::qWaitForWindowExposed(&application.window()));
        MainWindow &window = application.window();
        QListView &list = *window.sidebar()->list();
        const auto rowName = [&](int row) { return shownName(list, sidebarRows(list).at(row)); };

        QCOMPARE(application.tray().texts().mid(2, 2),
                 (QStringList{oneLine + QStringLiteral(" — Paused"), QStringLiteral("Start ") + oneLine}));
        QCOMPARE(rowName(0).text, oneLine);
        QCOMPARE(window.detail()->findChild<QLabel *>(QStringLiteral("profileNameTitle"))->text(), oneLine);
        AppModelTesting::installJob(application.model(), profile.id);
        AppModelTesting::finishCheck(application.model(), profile.id,
                                     {RemoteChange{QStringLiteral("index.html"), Fingerprint{1, 2, 3}, 100, false}},
                                     password);
        QTRY_VERIFY(application.sheets().reviewSheet());
        QCOMPARE(application.sheets().reviewSheet()->findChild<QLabel *>(QStringLiteral("profileName"))->text(),
                 oneLine);
        QCOMPARE(application.model().profile(profile.id)->name, tabbed);
        application.model().shutdown();

        // The long name, in the sidebar at its narrowest and widest, and in
        // the tray.
        QSplitter *splitter = window.findChild<QSplitter *>(QStringLiteral("mainSplitter"));
        window.resize(1400, window.height());
        for (const int width : {220, 320}) {
            splitter->setSizes({width, window.width() - width});
            QTRY_COMPARE(window.sidebar()->width(), width);
            QTRY_VERIFY(rowName(1).text.endsWith(QStringLiteral("…")));
            const ShownName name = rowName(1);
            QVERIFY(QFontMetrics(SidebarRowDelegate::nameFont()).horizontalAdvance(name.text) <= name.width);
            QVERIFY(name.width > 100);
            QCOMPARE(sidebarRows(list).at(1).data(SidebarModel::nameRole).toString(), longName);
            QCOMPARE(shownAsTip(name.tip), longName);
        }
        QVERIFY(rowName(0).tip.isEmpty());
        const QStringList entries = application.tray().texts().mid(4, 2);
        QVERIFY2(entries.at(0).endsWith(QStringLiteral("… — Paused")), qPrintable(entries.at(0)));
        QVERIFY2(entries.at(1).startsWith(QStringLiteral("Start A very long name")), qPrintable(entries.at(1)));
        QVERIFY(entries.at(1).endsWith(QStringLiteral("…")));
        const int menuWidth = application.tray().menu()->sizeHint().width();
        QVERIFY2(menuWidth <= 450, qPrintable(QString::number(menuWidth) + entries.join(QLatin1Char('|'))));
    }

    // Every control that acts is on the Tab path (the tool bar's buttons
    // included), and each shows when it has the focus, the painted ones too.
    void tabReachesEveryControlAndFocusShows()
    {
        ShellFolder folder;
        const Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
        Window shown(folder, {profile});
        AppModel *const model = &shown.model();
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        // Both status rows: a pending review and a failed check.
        AppModelTesting::installJob(*model, profile.id);
        AppModelTesting::finishCheck(*model, profile.id,
                                     {RemoteChange{QStringLiteral("index.html"), Fingerprint{1, 2, 3}, 100, false}},
                                     password);
        AppModelTesting::setCheckFailure(*model, profile.id, QStringLiteral("Could not connect."));
        // The review stays pending, its sheet taken away from the window.
        model->setPresentedReview(std::nullopt);
        shown.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));

        const QList<QWidget *> chain = tabChain(shown.window.sidebar()->list());
        QStringList missing;
        for (QAbstractButton *button : pressableButtons(shown.window)) {
            if (!chain.contains(button))
                missing.append(button->objectName() + QLatin1Char('/') + button->text());
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        for (const char *name : {"openLocalFolderActionButton", "editProfileActionButton", "removeProfileActionButton",
                                 "toggleButton", "reviewButton", "openInFileManagerButton", "newProfileButton"})
            QVERIFY2(chain.contains(shown.button(QLatin1String(name))), name);

        QListView *list = shown.window.sidebar()->list();
        for (const char *name : {"toggleButton", "reviewButton", "retryCheckButton", "startWithoutCheckButton",
                                 "openInFileManagerButton", "editSyncContentsButton", "newProfileButton",
                                 "openLocalFolderActionButton", "editProfileActionButton", "removeProfileActionButton"})
            QVERIFY2(showsFocus(shown.button(QLatin1String(name)), list), name);
        model->shutdown();

        // The empty state's button, alone in its column.
        Window first(folder, {});
        QVERIFY(QTest::qWaitForWindowActive(&first.window));
        QAbstractButton *create = first.button(QStringLiteral("createFirstProfileButton"));
        QVERIFY(tabChain(first.window.sidebar()->list()).contains(create));
        QVERIFY(showsFocus(create, first.button(QStringLiteral("newProfileButton"))));
    }

    // A name and paths written as markup show literally in every tooltip,
    // status tip, "What's This?" and accessible text of the main window and
    // the tray, which Qt would otherwise take as rich text.
    void markupInNamesAndPathsShowsLiterally()
    {
        ShellFolder folder;
        const QString markup = QStringLiteral("<h1>Big</h1><b>bold</b>&amp;<i>x</i>");
        // Long enough to be cut in the sidebar, so that its tooltip shows.
        Profile profile = loopbackProfile(folder.localFolder(markup), closedPort(), markup.repeated(4));
        profile.remoteFolder = QStringLiteral("/") + markup;
        AppScene scene(folder, {profile});
        Application &application = scene.app();
        application.show();
        QVERIFY(QTest::qWaitForWindowExposed(&application.window()));
        QListView &list = *application.window().sidebar()->list();
        const QModelIndex row = sidebarRows(list).at(0);
        QTRY_VERIFY(!shownName(list, row).tip.isEmpty());

        QStringList tips; // taken as rich text when they look like it
        QStringList accessible; // always plain
        // The sidebar's row: the tooltip over its name and what is read of it.
        tips << shownName(list, row).tip;
        for (const AccessibleRow &read : accessibleRows(list))
            accessible << read.name << read.description;
        for (QWidget *widget : application.window().findChildren<QWidget *>()) {
            tips << widget->toolTip() << widget->statusTip() << widget->whatsThis();
            accessible << widget->accessibleName() << widget->accessibleDescription();
        }
        QList<QAction *> actions = application.window().findChildren<QAction *>();
        actions += application.tray().menu()->actions();
        for (QAction *action : std::as_const(actions))
            tips << action->toolTip() << action->statusTip() << action->whatsThis();
        tips << application.tray().icon()->toolTip();

        int withMarkup = 0;
        for (const QString &tip : std::as_const(tips)) {
            if (!tip.contains(markup) && !tip.contains(markup.toHtmlEscaped()))
                continue;
            ++withMarkup;
            QVERIFY2(shownAsTip(tip).contains(markup), qPrintable(tip));
        }
        QVERIFY(withMarkup >= 1);
        QVERIFY(accessible.contains(profile.name));
        QVERIFY(accessible.contains(profile.localFolder));
        QVERIFY(accessible.contains(profile.remoteFolder));
    }

    // The fixed captions of the main window, to the character: a misspelt
    // one fails here.
    void fixedCaptionsAreExact()
    {
        ShellFolder folder;
        const Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
        Window shown(folder, {profile});
        Window none(folder, {});

        const auto labels = [](const QWidget *part) {
            QStringList texts;
            for (const QLabel *label : part->findChildren<QLabel *>())
                texts.append(label->text());
            return texts;
        };
        const struct {
            const QWidget *part;
            QStringList captions;
        } parts[] = {
            {shown.window.sidebar(), {"Corvane", "LOCAL → SERVER", "SYNC PROFILES"}},
            {none.window.emptyState(),
             {"Save locally. Ship automatically.", "Connect your project folder to a web server.",
              "Corvane takes care of the uploads.", "FTP & FTPS", "Keyring passwords"}},
            {shown.window.detail(), {"FOLDER SYNC"}},
            {shown.window.detail()->statusCard(), {"UPLOADED THIS SESSION", "PENDING", "LAST UPLOAD"}},
            {shown.window.findChild<QWidget *>(QStringLiteral("routesCard")),
             {"LOCAL FOLDER", "New and changed files upload here", "REMOTE FOLDER", "Local deletions kept on server"}},
            {shown.window.detail()->activityCard(),
             {"Recent activity", "THIS SESSION", "Your uploads will appear here.",
              "Edit a file in your local folder to get started."}},
        };
        for (const auto &part : parts) {
            const QStringList shownTexts = labels(part.part);
            for (const QString &caption : part.captions)
                QVERIFY2(shownTexts.contains(caption), qPrintable(part.part->objectName() + QStringLiteral(": ") + caption));
        }

        const struct {
            const Window &window;
            const char *name;
            QString text;
            QString help;
        } buttons[] = {
            {shown, "newProfileButton", "New profile", {}},
            {none, "createFirstProfileButton", "Create your first profile", {}},
            {shown, "openLocalFolderActionButton", "Open local folder", "Open local folder in the file manager"},
            {shown, "editProfileActionButton", "Edit profile", "Edit profile"},
            {shown, "removeProfileActionButton", "Remove profile", "Remove profile"},
            {shown, "toggleButton", "Start watching", {}},
            {shown, "reviewButton", "Review newer server files…", {}},
            {shown, "retryCheckButton", "Retry server check", {}},
            {shown, "startWithoutCheckButton", "Start without checking…", {}},
            {shown, "openInFileManagerButton", "Open in File Manager", "Open this local folder in the file manager"},
            {shown, "editSyncContentsButton", "Edit sync contents…", "All files in the local folder"},
        };
        for (const auto &expected : buttons) {
            QAbstractButton *button = expected.window.button(QLatin1String(expected.name));
            QVERIFY2(button, expected.name);
            QCOMPARE(button->text(), expected.text);
            QCOMPARE(button->toolTip(), expected.help);
        }
    }

    // Every opener reaches the window's sheet presenter, which tells what the
    // editor shows and keeps it after the editor closes.
    void everyOpenerOfTheEditorSetsTheViewStateAndAsks()
    {
        ShellFolder folder;
        const Profile profile = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort());
        Window shown(folder, {profile});
        SheetPresenter &sheets = shown.window.sheets();
        const auto shows = [&](const std::optional<Profile> &editing, editor::EditorOpening opening) {
            return QTest::qWaitFor([&] { return sheets.editor() && sheets.editor()->isVisible(); })
                && sheets.editorShown() && sheets.editing() == editing && sheets.opening() == opening;
        };
        const auto close = [&] {
            QTest::mouseClick(sheets.editor()->findChild<QAbstractButton *>(QStringLiteral("editorCancel")),
                              Qt::LeftButton);
            return QTest::qWaitFor([&] { return !sheets.editor(); }) && !sheets.editorShown();
        };

        QTest::mouseClick(shown.button(QStringLiteral("editProfileActionButton")), Qt::LeftButton);
        QVERIFY(shows(profile, editor::EditorOpening::form));

        // The editor closed; what it was opened on stays until the next
        // opener, and "New profile" then opens a new one.
        QVERIFY(close());
        QCOMPARE(sheets.editing(), std::optional<Profile>(profile));
        QTest::mouseClick(shown.button(QStringLiteral("newProfileButton")), Qt::LeftButton);
        QVERIFY(shows(std::nullopt, editor::EditorOpening::form));
        QVERIFY(close());

        // "Edit sync contents…" in the pane posts one notification with the
        // profile's identifier, which opens the editor with the picker.
        QSignalSpy contents(&shown.notifications, &Notifications::editCorvaneContents);
        QTest::mouseClick(shown.button(QStringLiteral("editSyncContentsButton")), Qt::LeftButton);
        QCOMPARE(contents.size(), 1);
        QCOMPARE(contents.at(0).at(0).toUuid(), profile.id);
        QVERIFY(shows(profile, editor::EditorOpening::syncContentsPicker));
        QVERIFY(close());

        // Unknown and null identifiers open nothing and change nothing.
        Q_EMIT shown.notifications.editCorvaneContents(QUuid::createUuid());
        Q_EMIT shown.notifications.editCorvaneContents(QUuid());
        QVERIFY(!sheets.editor());
        QVERIFY(!sheets.editorShown());
        QCOMPARE(sheets.editing(), std::optional<Profile>(profile));
        QCOMPARE(sheets.opening(), editor::EditorOpening::syncContentsPicker);

        // The notification of the menu command, and the command itself.
        Q_EMIT shown.notifications.newCorvaneProfile();
        QVERIFY(shows(std::nullopt, editor::EditorOpening::form));
        QVERIFY(close());
        shown.window.hide();
        QSignalSpy posted(&shown.notifications, &Notifications::newCorvaneProfile);
        shown.window.newSyncProfileAction()->trigger();
        QVERIFY(shown.window.isVisible());
        QCOMPARE(posted.size(), 1);
        QVERIFY(shows(std::nullopt, editor::EditorOpening::form));
        QVERIFY(close());

        // Ctrl+N is bound once, so it fires exactly once.
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        QTest::keyClick(&shown.window, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(posted.size(), 2);
        QVERIFY(shows(std::nullopt, editor::EditorOpening::form));
        QVERIFY(close());
    }

    void theEmptyStateOpensANewProfile()
    {
        ShellFolder folder;
        Window shown(folder, {});
        SheetPresenter &sheets = shown.window.sheets();
        QTest::mouseClick(shown.button(QStringLiteral("createFirstProfileButton")), Qt::LeftButton);
        QVERIFY(sheets.editorShown());
        QCOMPARE(sheets.editing(), std::nullopt);
        QCOMPARE(sheets.opening(), editor::EditorOpening::form);
    }

    void removeAsksWithTheSelectedProfile()
    {
        ShellFolder folder;
        const Profile first = loopbackProfile(folder.localFolder(QStringLiteral("a")), closedPort(), QStringLiteral("A"));
        const Profile second = loopbackProfile(folder.localFolder(QStringLiteral("b")), closedPort(), QStringLiteral("B"));
        Window shown(folder, {first, second});
        AppModel *const model = &shown.model();
        SheetPresenter &sheets = shown.window.sheets();
        model->setSelection(second.id);
        QTest::mouseClick(shown.button(QStringLiteral("removeProfileActionButton")), Qt::LeftButton);
        QVERIFY(sheets.removing());
        QPointer<QMessageBox> box = sheets.removeConfirmation();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        // Nothing is removed by asking.
        QCOMPARE(model->profiles().size(), 2);
        QTest::keyClick(box, Qt::Key_Escape);
        QTRY_VERIFY(!box);
        QVERIFY(!sheets.removing());
        QCOMPARE(model->profiles().size(), 2);
        // Confirmed, the selected profile goes.
        QTest::mouseClick(shown.button(QStringLiteral("removeProfileActionButton")), Qt::LeftButton);
        box = sheets.removeConfirmation();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QTest::mouseClick(box->findChild<QAbstractButton *>(QStringLiteral("removeProfile")), Qt::LeftButton);
        QTRY_COMPARE(model->profiles(), QList<Profile>{first});
        QVERIFY(!sheets.removing());
        model->shutdown();
    }

    void sizesAndMenu()
    {
        ShellFolder folder;
        Window shown(folder, {});
        QCOMPARE(shown.window.minimumSize(), kit::fittedToScreen(&shown.window, QSize(950, 650)));
        QCOMPARE(shown.window.size(), kit::fittedToScreen(&shown.window, QSize(1100, 780)));
        // The offscreen screen is smaller than the window would like.
        QVERIFY(shown.window.height() < 780);
        QVERIFY(shown.window.frameGeometry().height() <= shown.window.screen()->availableGeometry().height());
        QCOMPARE(shown.window.sidebar()->minimumWidth(), 220);
        QCOMPARE(shown.window.sidebar()->maximumWidth(), 320);
        QCOMPARE(shown.window.sidebar()->width(), 245);

        QMenu *file = shown.window.findChild<QMenu *>(QStringLiteral("fileMenu"));
        QStringList texts;
        for (const QAction *action : file->actions())
            texts.append(action->isSeparator() ? QString() : action->text());
        QCOMPARE(texts, (QStringList{QStringLiteral("New Sync Profile…"), QString(), QStringLiteral("Quit Corvane")}));
        QCOMPARE(shown.window.newSyncProfileAction()->shortcut(), QKeySequence(QKeySequence::New));
        QCOMPARE(shown.window.quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
