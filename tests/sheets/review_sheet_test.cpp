// The review sheet over a real pending review from the loopback fixture:
// its ticks, its two ways out by key, the close button that stays paused as
// Escape does, a failed decision that keeps the sheet, its place behind the
// editor and behind a hidden window; and over made-up reviews: its fixed
// captions, a long path shown whole, a path that looks like markup shown
// literally, and the ticks a new review of the same profile carries over.

#include "SheetWidgets.h"
#include "SheetsTesting.h"

#include "model/StateStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// A stand-in for the profile editor: a plain dialog that closes on Esc.
QDialog *standInEditor(QWidget *window)
{
    // The window owns the dialog as its parent. It is handed over unshown and without a modality,
    // so the visibility and window modality checked later come from the presenter and not from
    // here.
    auto *editor = new QDialog(window);
    editor->setObjectName(QStringLiteral("standInEditor"));
    editor->resize(300, 200);
    return editor;
}

// A paint device that keeps the texts drawn on it, each with the line it
// takes up (from its baseline and its font's ascent and descent).
class TextRecorder final : public QPaintDevice {
public:
    // The line is in device coordinates, which for a rendered viewport are the coordinates that
    // visualRect() uses, so the two can be compared directly.
    struct Drawn {
        QString text;
        QFont font;
        QRectF line;
    };

    explicit TextRecorder(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<Drawn> &drawn() const { return m_engine.drawn; }

protected:
    // QPainter and the text layout ask these numbers before anything is drawn. Width and height
    // come from the size given to the constructor, and the fixed 96 dpi keeps the layout
    // independent of the real screen.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this metric by the same scale to get the fractional pixel ratio, so returning
        // the scale itself gives exactly 1.0. The default of 0 would give a ratio of zero.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    struct Engine final : QPaintEngine {
        // Claiming all features keeps QPainter from emulating what the engine lacks, transforms
        // included. Text therefore arrives in the painter's own coordinates, and drawTextItem()
        // has to map it.
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // No state is stored here, and clipping is not applied. The one piece of state that
        // matters, the transform, is read from the painter when text arrives.
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            // The delegate may draw relative to a translated origin, so the position is mapped to
            // the device first. Without this, lines from different rows could land on the same
            // coordinates.
            const QPointF baseline = painter()->transform().map(at);
            // The point given is on the baseline, not at the top. A baseline at (8, 20) with
            // ascent 12, descent 4 and width 50 is kept as the rectangle from (8, 8), 50 wide and
            // 16 high.
            drawn.append({item.text(), item.font(),
                          QRectF(baseline.x(), baseline.y() - item.ascent(), item.width(), item.ascent() + item.descent())});
        }
        Type type() const override { return User; }
        QList<Drawn> drawn;
    };
    QSize m_size;
    // Mutable because paintEngine() is const in QPaintDevice but has to return a pointer that the
    // painter can change.
    mutable Engine m_engine;
};

// The tooltip on screen, or nothing.
const QLabel *shownToolTip()
{
    for (const QWidget *widget : QApplication::topLevelWidgets()) {
        // QTipLabel is private to Qt and has no public header, so it is matched by class name. It
        // derives from QLabel, which is what makes the cast below valid.
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return static_cast<const QLabel *>(widget);
    }
    return nullptr;
}

// The text a label shows: rich text rendered as a reader sees it.
QString textAsShown(const QLabel *label)
{
    // This follows QLabel's own rule: explicit rich text is rendered, and AutoText is rendered
    // only if Qt guesses markup from the content.
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    // Going through a document resolves tags and entities, so an escaped "&lt;b&gt;" comes back as
    // "<b>", while an unescaped tag would vanish from the result and fail the comparison.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

} // namespace

// Tests with a server start from Reviewing and startReviewing(), then fetch the sheet with
// sheetOf(). The others put a made-up RemoteReview straight into the model with
// setPresentedReview(), which needs no server. Widgets are found by object name, so renaming one
// in the sheet breaks these tests.
class ReviewSheetTest : public QObject {
    Q_OBJECT

private:
    // The scene with the review on screen.
    struct Reviewing {
        // The server has to be declared before the scene: members are initialised in this order,
        // and the scene's initialiser reads the server's profile and password. Destruction runs
        // the other way, so the scene goes first.
        NewerOnServer server;
        AppScene scene{{{server.profile().id, server.password()}}};
    };

    // Waits up to five seconds for a visible sheet and returns null on timeout, so each caller
    // checks the result before using it. The presenter may delete the sheet later; tests that
    // outlive it watch it through a QPointer.
    static RemoteChangesView *sheetOf(AppScene &scene)
    {
        if (!QTest::qWaitFor([&] { return scene.presenter().reviewSheet() && scene.presenter().reviewSheet()->isVisible(); }, 5000))
            return nullptr;
        return scene.presenter().reviewSheet();
    }

    // A failed QVERIFY2 here returns from this helper and not from the calling test. The test then
    // stops at its own check of the sheet. The message carries the model's check failure for the
    // profile, which tells why no review came.
    static void startReviewing(Reviewing &at)
    {
        at.scene.show();
        at.server.start(at.scene.model());
        QVERIFY2(at.server.waitForReview(at.scene.model()),
                 qPrintable(at.scene.model().checkFailures().value(at.server.profile().id)));
    }

private Q_SLOTS:
    void theSheetShowsTheReviewAndFollowsEveryTick()
    {
        Reviewing at;
        startReviewing(at);
        RemoteChangesView *sheet = sheetOf(at.scene);
        QVERIFY(sheet);
        QVERIFY(sheet->isModal());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->parentWidget(), &at.scene.window());
        // 800 by 620, or less on a small screen, and fixed.
        QCOMPARE(sheet->minimumSize(), sheet->maximumSize());
        // The lower bound of 700 keeps the allowance for small screens from passing a sheet that
        // has collapsed.
        QVERIFY(sheet->width() <= 800 && sheet->height() <= 620 && sheet->width() >= 700);
        QCOMPARE(labelText(sheet, "profileName"), QStringLiteral("Website"));

        // The file that also changed locally starts unticked and carries the warning.
        QCOMPARE(tickedBoxes(sheet), (QStringList{QStringLiteral("Download a.txt"), QStringLiteral("Download b.txt")}));
        const QListView *list = child<QListView>(sheet, "changeList");
        // All three files are listed, though just two are ticked. The rows are a.txt, b.txt and
        // c.txt, so index 2 below is the file that changed on both sides.
        QCOMPARE(list->model()->rowCount(), 3);
        QVERIFY(list->model()->index(2, 0).data(ReviewRowModel::bothChangedRole).toBool());
        QVERIFY(!list->model()->index(0, 0).data(ReviewRowModel::bothChangedRole).toBool());
        QVERIFY(list->model()->index(0, 0).data(ReviewRowModel::localDateRole).toString().startsWith(QStringLiteral("Local: ")));
        QVERIFY(list->model()->index(0, 0).data(ReviewRowModel::serverDateRole).toString().startsWith(QStringLiteral("Server: ")));
        // What the row paints below the path is also its accessible description.
        const QStringList bothChanged = list->model()->index(2, 0).data(Qt::AccessibleDescriptionRole).toString().split(u'\n');
        // The three lines are the local date, the server date and the warning, in the order they
        // are checked below. A row without a local change has no warning line.
        QCOMPARE(bothChanged.size(), 3);
        QVERIFY(bothChanged.at(0).startsWith(QStringLiteral("Local: ")));
        QCOMPARE(bothChanged.at(0), list->model()->index(2, 0).data(ReviewRowModel::localDateRole).toString());
        QCOMPARE(bothChanged.at(1), list->model()->index(2, 0).data(ReviewRowModel::serverDateRole).toString());
        QCOMPARE(bothChanged.at(2), QStringLiteral("Also changed locally since the last sync"));
        QVERIFY(!list->model()->index(0, 0).data(Qt::AccessibleDescriptionRole).toString().contains(QStringLiteral("Also changed")));
        QCOMPARE(labelText(sheet, "selectionCount"), QStringLiteral("2 of 3 selected"));
        // The double ampersand is Qt's escape for a literal one in button text; a single one would
        // mark a keyboard shortcut.
        QCOMPARE(buttonText(sheet, "startWatching"), QStringLiteral("Download 2 && start watching"));

        // The paths can be copied: Ctrl+C on the selected rows.
        QListView *rows = child<QListView>(sheet, "changeList");
        // Selecting rows is separate from ticking them. The first and last rows are picked so that
        // the copied text shows both the joining by newline and that the row between is left out.
        rows->selectionModel()->select(rows->model()->index(0, 0), QItemSelectionModel::Select);
        rows->selectionModel()->select(rows->model()->index(2, 0), QItemSelectionModel::Select);
        QTest::keyClick(rows, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a.txt\nc.txt"));
        // Neither the selection nor the copy has changed a tick.
        QCOMPARE(tickedBoxes(sheet).size(), 2);

        QTest::mouseClick(child<QPushButton>(sheet, "selectNone"), Qt::LeftButton);
        QCOMPARE(labelText(sheet, "selectionCount"), QStringLiteral("0 of 3 selected"));
        // With nothing ticked the button drops the count and names the other outcome, keeping the
        // local files.
        QCOMPARE(buttonText(sheet, "startWatching"), QStringLiteral("Keep local && start watching"));
        QVERIFY(clickBox(sheet, QStringLiteral("c.txt")));
        QCOMPARE(tickedBoxes(sheet), QStringList{QStringLiteral("Download c.txt")});
        QCOMPARE(buttonText(sheet, "startWatching"), QStringLiteral("Download 1 && start watching"));
        QTest::mouseClick(child<QPushButton>(sheet, "selectAll"), Qt::LeftButton);
        QCOMPARE(labelText(sheet, "selectionCount"), QStringLiteral("3 of 3 selected"));
        QVERIFY(clickBox(sheet, QStringLiteral("a.txt")));
        QCOMPARE(labelText(sheet, "selectionCount"), QStringLiteral("2 of 3 selected"));

        // A new version of the same profile's review keeps the sheet and the
        // ticks of what it still offers; a newly offered path starts unticked.
        RemoteReview replaced = *at.scene.model().presentedReview();
        replaced.changes.removeAt(1); // b.txt
        RemoteChange added = replaced.changes.first();
        added.path = QStringLiteral("d.txt");
        replaced.changes.append(added);
        at.scene.model().setPresentedReview(replaced);
        QCOMPARE(at.scene.presenter().reviewSheet(), sheet);
        QCOMPARE(tickedBoxes(sheet), QStringList{QStringLiteral("Download c.txt")});
        QCOMPARE(labelText(sheet, "selectionCount"), QStringLiteral("1 of 3 selected"));
        QCOMPARE(buttonText(sheet, "startWatching"), QStringLiteral("Download 1 && start watching"));

        // Another profile's review replaces the sheet.
        RemoteReview other = replaced;
        // The profile id is what tells an update from a replacement. The changes are the same as
        // before, so the new sheet is due to the id alone.
        other.id = QUuid::createUuid();
        at.scene.model().setPresentedReview(other);
        QPointer<RemoteChangesView> old(sheet);
        // QTRY_VERIFY keeps the event loop running, which a deferred deletion needs in order to
        // happen.
        QTRY_VERIFY(!old);
        QVERIFY(sheetOf(at.scene));
        // The random id belongs to no saved profile, so the sheet falls back to a general name.
        QCOMPARE(labelText(at.scene.presenter().reviewSheet(), "profileName"), QStringLiteral("Sync profile"));
    }

    void returnDownloadsTheTickedFilesWithBackups()
    {
        Reviewing at;
        startReviewing(at);
        RemoteChangesView *sheet = sheetOf(at.scene);
        QVERIFY(sheet);
        // With b.txt unticked, a.txt is the one file left to download; c.txt started unticked.
        // That gives one replaced file and two kept ones to check.
        QVERIFY(clickBox(sheet, QStringLiteral("b.txt")));
        QCOMPARE(buttonText(sheet, "startWatching"), QStringLiteral("Download 1 && start watching"));

        QPointer<RemoteChangesView> shown(sheet);
        // The key goes to the list, not to a button, so this also shows that the list lets Return
        // through to the default button.
        QTest::keyClick(child<QListView>(sheet, "changeList"), Qt::Key_Return);
        // The model drops the review within the key press, while the sheet object may take a few
        // more turns of the event loop to go.
        QVERIFY(!at.scene.model().presentedReview());
        QTRY_VERIFY(!shown);
        QVERIFY(!at.scene.presenter().reviewSheet());

        AppModel &model = at.scene.model();
        const QUuid id = at.server.profile().id;
        // The files are read only after the status says Watching, because the download runs in the
        // background. The limit is generous as a real transfer is involved.
        QTRY_COMPARE_WITH_TIMEOUT(model.status(id).title, QStringLiteral("Watching"), 20000);
        QCOMPARE(readFile(at.server.localFile(QStringLiteral("a.txt"))), QByteArray("server a.txt"));
        QCOMPARE(readFile(at.server.localFile(QStringLiteral("b.txt"))), QByteArray("local b.txt"));
        QCOMPARE(readFile(at.server.localFile(QStringLiteral("c.txt"))), QByteArray("local edit of c.txt"));
        // Only the replaced file has a backup, and it holds the old local content. An entry for
        // b.txt or c.txt would mean that a kept file had been touched.
        QCOMPARE(backups(at.server.profile().localFolder), (QMap<QString, QByteArray>{{QStringLiteral("a.txt"), "local a.txt"}}));
        // The unticked server copies are acknowledged.
        const SavedState saved = at.scene.folder().store().load();
        const RemoteDates dates = saved.remoteDates->value(uuidText(id));
        QVERIFY(dates.contains(QStringLiteral("b.txt")));
        QVERIFY(dates.contains(QStringLiteral("c.txt")));
    }

    // Both ways out run through the same checks, once per row.
    void escapeAndTheCloseButtonStayPaused_data()
    {
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("Escape") << false;
        QTest::newRow("the window's close button") << true;
    }

    void escapeAndTheCloseButtonStayPaused()
    {
        QFETCH(bool, closeButton);
        Reviewing at;
        startReviewing(at);
        RemoteChangesView *sheet = sheetOf(at.scene);
        QVERIFY(sheet);
        AppModel &model = at.scene.model();
        const QUuid id = at.server.profile().id;
        QVERIFY(model.running(id));

        QPointer<RemoteChangesView> shown(sheet);
        if (closeButton) {
            // The window has a close button, and pressing it reaches the
            // sheet as the window manager's request to close.
            QVERIFY(!sheet->windowFlags().testFlag(Qt::CustomizeWindowHint)
                    || sheet->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            // The native window exists only once the sheet has been shown, which sheetOf() has
            // waited for.
            QVERIFY(sheet->windowHandle());
            // Closing the QWindow sends the close event the way the platform does, instead of
            // calling the dialog's own methods.
            sheet->windowHandle()->close();
        } else {
            QTest::keyClick(child<QListView>(sheet, "changeList"), Qt::Key_Escape);
        }
        // These are plain checks without waiting: stopping the profile, dropping the review and
        // disabling the profile must all be done when the key press or close request returns.
        QVERIFY(!model.running(id));
        QVERIFY(!model.presentedReview());
        QVERIFY(!model.reviews().contains(id));
        QVERIFY(!model.profile(id)->enabled);
        QCOMPARE(model.status(id).title, QStringLiteral("Paused"));
        QTRY_VERIFY(!shown);
        QVERIFY(!at.scene.presenter().reviewSheet());
        // Local files untouched.
        QCOMPARE(readFile(at.server.localFile(QStringLiteral("a.txt"))), QByteArray("local a.txt"));
    }

    void aFailedDecisionKeepsTheSheetAndItsTicks()
    {
        Reviewing at;
        startReviewing(at);
        RemoteChangesView *sheet = sheetOf(at.scene);
        QVERIFY(sheet);
        // Unticking a.txt makes the ticks differ from the starting ones, so a sheet that was
        // rebuilt or reset would show up in the checks below.
        QVERIFY(clickBox(sheet, QStringLiteral("a.txt")));
        // The state file is broken only now, after the review has arrived, so that the decision is
        // what fails to save.
        at.scene.folder().breakStateFile();

        // Return presses the default button, also while another button has focus.
        QPushButton *stayPaused = child<QPushButton>(sheet, "stayPaused");
        stayPaused->setFocus();
        QTest::keyClick(stayPaused, Qt::Key_Return);
        QVERIFY(at.scene.model().alert());
        QVERIFY(at.scene.model().running(at.server.profile().id));
        QVERIFY(at.scene.model().presentedReview());
        QMessageBox *alert = at.scene.presenter().alertBox();
        QVERIFY(alert);
        QTRY_VERIFY(alert->isVisible());
        // The alert belongs to the sheet and not to the main window, which the window-modal sheet
        // blocks while it is open.
        QCOMPARE(alert->parentWidget(), sheet);
        QCOMPARE(alert->text(), *at.scene.model().alert());
        QCOMPARE(at.scene.presenter().reviewSheet(), sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(tickedBoxes(sheet), QStringList{QStringLiteral("Download b.txt")});

        QTest::mouseClick(child<QPushButton>(alert, "alertOk"), Qt::LeftButton);
        QVERIFY(!at.scene.model().alert());
        QVERIFY(sheet->isVisible());
        QCOMPARE(tickedBoxes(sheet), QStringList{QStringLiteral("Download b.txt")});
    }

    void aReviewWaitsWhileTheEditorIsOpen()
    {
        Reviewing at;
        at.scene.show();
        SheetPresenter &presenter = at.scene.presenter();
        // The spy has to exist before the editor is presented, or the first of the two changes
        // would be missed.
        QSignalSpy shownChanges(&presenter, &SheetPresenter::editorShownChanged);
        // The function itself is passed, not a dialog: the presenter calls it with the window when
        // it needs an editor. The same function serves again further down for a second dialog.
        presenter.presentEditor(standInEditor);
        QDialog *editor = presenter.editor();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->windowModality(), Qt::WindowModal);
        QCOMPARE(shownChanges.count(), 1);

        at.server.start(at.scene.model());
        QVERIFY(at.server.waitForReview(at.scene.model()));
        QVERIFY(at.scene.model().presentedReview());
        // There is no event to wait for when nothing should happen, so the test gives a wrongly
        // shown sheet 100 ms to appear. The model already presents the review by now.
        QTest::qWait(100);
        QVERIFY(!presenter.reviewSheet());

        QTest::keyClick(editor, Qt::Key_Escape);
        // One change for opening and one for closing, the second already counted when the key
        // press returns.
        QCOMPARE(shownChanges.count(), 2);
        QVERIFY(!presenter.editorShown());
        RemoteChangesView *sheet = sheetOf(at.scene);
        QVERIFY(sheet);

        // Opening the editor takes the sheet away, not the model's review;
        // it comes back in a new sheet.
        QVERIFY(clickBox(sheet, QStringLiteral("a.txt")));
        QPointer<RemoteChangesView> first(sheet);
        presenter.presentEditor(standInEditor);
        QVERIFY(!presenter.reviewSheet());
        QTRY_VERIFY(!first);
        QVERIFY(at.scene.model().presentedReview());
        // The editor is fetched from the presenter again because this is a new dialog; the earlier
        // pointer belongs to the one already closed.
        QTest::keyClick(presenter.editor(), Qt::Key_Escape);
        RemoteChangesView *again = sheetOf(at.scene);
        QVERIFY(again);
        // The tick removed from a.txt is back: ticks live in the sheet, so a new sheet begins from
        // the defaults.
        QCOMPARE(tickedBoxes(again), (QStringList{QStringLiteral("Download a.txt"), QStringLiteral("Download b.txt")}));
    }

    void aReviewThatArrivesWhileTheWindowIsHiddenShowsWhenItOpens()
    {
        Reviewing at;
        at.server.start(at.scene.model());
        QVERIFY(at.server.waitForReview(at.scene.model()));
        // As the window has not been shown yet, this pause gives a sheet that ignores that the
        // time to appear.
        QTest::qWait(100);
        QVERIFY(!at.scene.presenter().reviewSheet());
        at.scene.show();
        RemoteChangesView *sheet = sheetOf(at.scene);
        QVERIFY(sheet);
        at.scene.window().hide();
        QVERIFY(!sheet->isVisible());
        at.scene.show();
        QTRY_VERIFY(sheet->isVisible());
        // Hiding the window keeps the same sheet and shows it again, unlike opening the editor,
        // which discards it.
        QCOMPARE(at.scene.presenter().reviewSheet(), sheet);
    }

    void aLongPathIsShownWholeOverAsManyLinesAsItNeeds()
    {
        AppScene scene;
        scene.show();
        // Keyboard focus needs an active window, and the focus check near the end depends on it.
        QVERIFY(QTest::qWaitForWindowActive(&scene.window()));
        // The path has 286 characters: 7, then 36 times x, a slash, six folders of 37 and a file
        // name of 20. The sheet is at most 800 wide, so it has to wrap.
        const QString longPath = QStringLiteral("assets/") + QString(12, u'x').repeated(3) + QLatin1Char('/')
            + QStringLiteral("a-very-long-folder-name-that-goes-on/").repeated(6) + QStringLiteral("final-file-name.html");
        RemoteChange change;
        change.path = QStringLiteral("short.txt");
        change.remoteDate = 800000000;
        RemoteChange wrapped = change;
        wrapped.path = longPath;
        wrapped.bothChanged = true;
        scene.model().setPresentedReview(RemoteReview{QUuid::createUuid(), {change, wrapped}});
        RemoteChangesView *sheet = sheetOf(scene);
        QVERIFY(sheet);
        QListView *list = child<QListView>(sheet, "changeList");
        const QRect shortRow = list->visualRect(list->model()->index(0, 0));
        const QRect longRow = list->visualRect(list->model()->index(1, 0));
        // QRect::bottom() is the last row of pixels inside the rectangle, so this holds for rows
        // that touch and fails for rows that overlap by more than that one pixel.
        QVERIFY(longRow.top() >= shortRow.bottom());

        TextRecorder recorder(list->viewport()->size());
        // Rendering the viewport alone keeps the recorded positions in the same coordinates as
        // visualRect(), with no offset for the frame.
        list->viewport()->render(&recorder);
        QString pathShown;
        QList<QRectF> pathLines;
        QRectF dateLine;
        // The texts drawn in the long path's row: its path, then its lines
        // below.
        for (const TextRecorder::Drawn &drawn : recorder.drawn()) {
            // A text belongs to the row that holds the centre of its line, which leaves out the
            // short row's texts.
            if (!longRow.contains(drawn.line.center().toPoint()))
                continue;
            if (drawn.text.startsWith(QStringLiteral("Local: "))) {
                dateLine = drawn.line;
            } else if (!drawn.text.startsWith(QStringLiteral("Server: "))
                       && drawn.text != ReviewRowModel::bothChangedText) {
                // The pieces are joined with nothing between them, so a character lost, repeated
                // or replaced by an ellipsis at a line break makes the comparison below fail.
                pathShown += drawn.text;
                pathLines.append(drawn.line);
            }
        }
        // Every character, in order, on several lines inside the row, above
        // the dates.
        QCOMPARE(pathShown, longPath);
        QVERIFY2(pathLines.size() >= 2, qPrintable(QString::number(pathLines.size())));
        // Each line must lie inside the row and start below the one before. The allowance of one
        // pixel is for rounding in the line heights.
        for (int line = 0; line < pathLines.size(); ++line) {
            QVERIFY(QRectF(longRow).contains(pathLines.at(line)));
            if (line > 0)
                QVERIFY(pathLines.at(line).top() >= pathLines.at(line - 1).bottom() - 1);
        }
        QVERIFY(!dateLine.isNull());
        QVERIFY(dateLine.top() >= pathLines.last().bottom() - 1);
        QVERIFY(QRectF(longRow).contains(dateLine));

        // Copy gives the path as stored.
        QTRY_COMPARE(QApplication::focusWidget(), list);
        // ClearAndSelect replaces any earlier selection, so the clipboard gets this one path,
        // without the line breaks seen on screen.
        list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), longPath);
        scene.model().setPresentedReview(std::nullopt);
    }

    void theFixedCaptionsReadAsWritten()
    {
        AppScene scene;
        scene.show();
        RemoteChange change;
        change.path = QStringLiteral("index.html");
        change.remoteDate = 800000000;
        scene.model().setPresentedReview(RemoteReview{QUuid::createUuid(), {change}});
        RemoteChangesView *sheet = sheetOf(scene);
        QVERIFY(sheet);
        QStringList labels;
        // All labels are gathered without regard to their names, and a caption has to equal one
        // label's whole text. Other labels, such as the profile name, do no harm.
        for (const QLabel *label : sheet->findChildren<QLabel *>())
            labels.append(label->text());
        const QStringList captions = {
            QStringLiteral("Newer files on the server"),
            QStringLiteral("Uploads are paused. Choose the server versions to download before watching resumes. "
                           "Downloading replaces those local files and keeps backups in .corvane-backups inside "
                           "your local folder."),
            QStringLiteral("Unticked files keep their local versions. Pending local edits may upload and replace "
                           "server copies when watching resumes."),
        };
        for (const QString &caption : captions)
            QVERIFY2(labels.contains(caption), qPrintable(caption));
        const struct {
            const char *name;
            QString text;
        } buttons[] = {
            {"selectAll", QStringLiteral("Select all")},
            {"selectNone", QStringLiteral("Select none")},
            {"stayPaused", QStringLiteral("Stay paused")},
        };
        for (const auto &button : buttons)
            QCOMPARE(buttonText(sheet, button.name), button.text);
        QCOMPARE(labelsNotPlain(sheet), QStringList());
        scene.model().setPresentedReview(std::nullopt);
    }

    void aServerPathShowsLiterallyInItsTooltip()
    {
        AppScene scene;
        scene.show();
        QVERIFY(QTest::qWaitForWindowActive(&scene.window()));
        // The first path would lose its tags if read as markup. The second has an entity that must
        // stay as five characters, and two spaces in a row that HTML would fold into one.
        const QStringList paths = {
            QStringLiteral("<h1>Big</h1><b>bold</b>.html"),
            QStringLiteral("notes/Tom &amp; Jerry  <i>draft</i>.txt"),
        };
        RemoteReview review{QUuid::createUuid(), {}};
        for (const QString &path : paths) {
            RemoteChange change;
            change.path = path;
            change.remoteDate = 800000000;
            review.changes.append(change);
        }
        scene.model().setPresentedReview(review);
        RemoteChangesView *sheet = sheetOf(scene);
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QListView *list = child<QListView>(sheet, "changeList");

        for (int row = 0; row < paths.size(); ++row) {
            const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
            // The help event is made by hand, which avoids moving the pointer and waiting for the
            // hover delay. It goes to the viewport, so the local position is in viewport
            // coordinates.
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &help);
            const QLabel *tip = nullptr;
            // The assignment is inside the condition so that each retry looks for the tooltip
            // again and the last one found is kept.
            QTRY_VERIFY((tip = shownToolTip()) != nullptr);
            QCOMPARE(textAsShown(tip), paths.at(row));
            QToolTip::hideText();
            // The old tooltip has to be gone before the next row, or the next search could find it
            // and compare the wrong path.
            QTRY_VERIFY(!shownToolTip());
        }
        scene.model().setPresentedReview(std::nullopt);
    }

    void aNewReviewOfTheSameProfileCarriesTheTicksOver()
    {
        AppScene scene;
        scene.show();
        const auto change = [](const QString &path, bool bothChanged = false) {
            RemoteChange made;
            made.path = path;
            made.remoteDate = 800000000;
            made.bothChanged = bothChanged;
            return made;
        };
        // Both spellings look the same, but the first uses one code point for the accented letter
        // and the second an e with a combining accent. As strings they differ, 8 characters
        // against 9, so ticks cannot be matched by plain comparison.
        const QString composed = QStringLiteral("caf\u00E9.txt");
        const QString decomposed = QStringLiteral("cafe\u0301.txt");
        RemoteReview first{QUuid::createUuid(),
                           {change(composed), change(QStringLiteral("a.txt")), change(QStringLiteral("b.txt"), true),
                            change(QStringLiteral("gone.txt"))}};
        // Odd numbers are marked as changed on both sides and start unticked, which leaves 250 of
        // the 500 ticked. With the accented name, a.txt and gone.txt that makes 253; b.txt starts
        // unticked.
        for (int n = 0; n < 500; ++n)
            first.changes.append(change(QStringLiteral("bulk/%1.txt").arg(n), n % 2 == 1));
        scene.model().setPresentedReview(first);
        RemoteChangesView *sheet = sheetOf(scene);
        QVERIFY(sheet);
        QCOMPARE(labelText(sheet, "selectionCount"), QStringLiteral("253 of 504 selected"));
        QVERIFY(clickBox(sheet, QStringLiteral("a.txt"))); // unticked
        QVERIFY(clickBox(sheet, QStringLiteral("b.txt"))); // ticked

        // The same files in another order and spelling, one gone and one new.
        RemoteReview second{first.id, {change(QStringLiteral("new.txt")), change(QStringLiteral("b.txt"), true),
                                       change(decomposed), change(QStringLiteral("a.txt"))}};
        // The order is reversed and the mark for a local change is dropped from the odd files.
        // Starting afresh would tick those, so their staying unticked shows that the old choice is
        // what counts.
        for (int n = 499; n >= 0; --n)
            second.changes.append(change(QStringLiteral("bulk/%1.txt").arg(n)));
        scene.model().setPresentedReview(second);
        QCOMPARE(scene.presenter().reviewSheet(), sheet);

        // The expected list follows the order of the second review and uses its spelling. new.txt
        // is missing because it was not offered before, and a.txt because it was unticked by hand.
        QStringList expected{QStringLiteral("Download b.txt"), QStringLiteral("Download ") + decomposed};
        for (int n = 498; n >= 0; n -= 2)
            expected.append(QStringLiteral("Download bulk/%1.txt").arg(n));
        QCOMPARE(tickedBoxes(sheet), expected);
        // The 250 even files, b.txt and the accented name make 252. The total is still 504, as
        // new.txt takes the place of gone.txt.
        QCOMPARE(labelText(sheet, "selectionCount"), QStringLiteral("252 of 504 selected"));
        scene.model().setPresentedReview(std::nullopt);
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// meta-object code for the Q_OBJECT class defined in this source file.
QTEST_MAIN(ReviewSheetTest)
#include "review_sheet_test.moc"
