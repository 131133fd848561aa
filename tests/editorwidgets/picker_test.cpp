// The remote file picker on real widgets against the loopback fixture: its
// confirm gate, the check boxes, excluded and local-only rows, the lines
// under folders, Refresh, Cancel and what closing does to its listings.

#include "EditorTestSupport.h"

#include "editor/RemoteBrowserModel.h"
#include "editor/widgets/PickerErrorLine.h"
#include "editor/widgets/PickerListModel.h"
#include "editor/widgets/PickerRowDelegate.h"
#include "editor/widgets/RemoteDownloadPicker.h"
#include "kit/Icons.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

// The data tables carry PickerMode through QVariant columns. The macro specialises a Qt template,
// so it has to stand at global scope, before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(corvane::editor::PickerMode)

using namespace corvane;
using namespace corvane::testing;

namespace {

using Kind = PickerListModel::Kind;
using Mark = DownloadSelection::Mark;
using editor::PickerMode;
using enum PickerMode;

// In milliseconds. The waiting macros poll and go on as soon as their condition holds, so this is
// only the limit for a listing that never comes.
constexpr int listingTimeout = 15000;

// A picker over a window of its own, as the editor shows it.
struct OpenPicker {
    // Owns the picker too: the picker is created with this window as its parent, so destroying the
    // window deletes it, and the raw pointer below must not be deleted separately.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    RemoteDownloadPicker *picker = nullptr;
    int applied = 0;
    std::optional<DownloadSelection> appliedSelection;

    // The callback captures this, so an OpenPicker has to stay at one address while its picker
    // lives. A test that wants to end it early holds it by unique_ptr instead of moving it.
    OpenPicker(const Profile &profile, std::optional<DownloadSelection> selection, PickerMode mode)
    {
        window->resize(800, 700);
        window->show();
        picker = new RemoteDownloadPicker(profile, fixturePassword(), std::move(selection), mode,
                                          [this](const DownloadSelection &chosen) {
                                              // The counter and the copy change together, so a
                                              // test that has seen applied at 1 may dereference
                                              // appliedSelection.
                                              ++applied;
                                              appliedSelection = chosen;
                                          },
                                          window.get());
        picker->open();
    }

    // Asks the picker each time, because reopening it brings a new browser. Don't keep the
    // reference across a call to open().
    const RemoteBrowserModel &browser() const { return *picker->browser(); }
    // Finds widgets by object name, which makes those names part of what the tests rely on. An
    // unknown name gives null, and most callers use the result unchecked.
    QPushButton *button(const char *name) const { return picker->findChild<QPushButton *>(QString::fromLatin1(name)); }
    QListView *tree() const { return picker->findChild<QListView *>(QStringLiteral("pickerTree")); }
    QString summary() const { return picker->findChild<QLabel *>(QStringLiteral("pickerSummary"))->text(); }
    const PickerListModel &lines() const { return *picker->lines(); }
    // Looks the line up anew on each call. Opening or closing a folder shifts the lines below it,
    // so an index kept from before such a change may no longer mean the same row.
    QModelIndex row(const QString &path) const { return lines().index(lines().lineOfRow(path)); }
    Qt::CheckState checkBox(const QString &path) const
    {
        return row(path).data(Qt::CheckStateRole).value<Qt::CheckState>();
    }
    // The empty path stands for the root. A folder listed without any entries counts as listed as
    // well.
    bool listed(const QString &path) const { return browser().children().contains(path); }
    // True once a listing has ended either way, so a wait on it also stops at a failure. It
    // doesn't tell a new result from one left by an earlier listing.
    bool settled(const QString &path) const
    {
        return browser().children().contains(path) || browser().errors().contains(path);
    }
    // The line has to exist; callers that are unsure check that the list is not empty first.
    Kind kindAt(int line) const { return lines().lines().at(line).kind; }
};

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each test the rows of
// its _data slot. The tests share one local folder and one server folder, so what one of them
// changes on disk is there for the next.
class PickerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_local;
    // Empty until initTestCase() has run; profile() relies on it being set.
    QString m_localFolder;

    // The default is the folder the fixture serves, whose files are compared with those in the
    // local folder. Tests that need a special root, such as a slow, empty or missing one, pass its
    // path.
    Profile profile(const QString &remoteFolder = QStringLiteral("/site")) const
    {
        return fixtureProfile(remoteFolder, m_localFolder).validated();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Points the standard locations at test folders, so settings or caches written during the
        // run stay apart from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        kit::installIconTheme();
        // Resolves symbolic links, so the profile holds the real path even where the temporary
        // folder is reached through a link.
        m_localFolder = QFileInfo(m_local.path()).canonicalFilePath();
        // Locally only: a folder and a file the server does not have.
        writeFile(m_localFolder + QStringLiteral("/drafts/notes.md"), "local only");
        // The local half of a name that exists on both sides; the sync test expects its row to
        // carry no tag.
        writeFile(m_localFolder + QStringLiteral("/existing.txt"), "server original");
        const QString site = serverSite();
        // Writing a file also creates its folder. The tests below open these folders, rename one
        // and remove another, so each has a folder of its own rather than one used elsewhere.
        writeFile(site + QStringLiteral("/slow/inside.txt"), "slow");
        writeFile(site + QStringLiteral("/moving/one.txt"), "1");
        writeFile(site + QStringLiteral("/vanishing/two.txt"), "2");
        // Names that read as markup.
        writeFile(site + QStringLiteral("/<b>markup/<h1>Big<b>bold.html"), "rich?");
        // The name holds the five characters "&amp;" as they stand. Read as rich text they would
        // shrink to "&" and the "<i>" would vanish, so a rendered name can be told from a literal
        // one.
        writeFile(site + QStringLiteral("/<b>markup/<i>Tom &amp; Jerry/inside.txt"), "rich?");
    }

    // Makes ten rows for each of the two modes, twenty in all, named like "sync, help" or
    // "download, help" so that a failure tells which mode it came from.
    void thePickersFixedCaptions_data()
    {
        QTest::addColumn<PickerMode>("mode");
        QTest::addColumn<QString>("widget"); // empty: the window's title
        QTest::addColumn<QString>("caption");
        for (const PickerMode mode : {syncContents, initialDownload}) {
            const bool sync = mode == syncContents;
            // Starts a row with its name and the mode, then hands it back for the caller to add
            // the other two values. They have to follow in column order: widget, then caption.
            const auto row = [&](const char *what) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(sync ? "sync" : "download", what)))
                    << mode;
            };
            const QString title = sync ? QStringLiteral("Choose what to synchronise")
                                       : QStringLiteral("Choose the initial download");
            row("window title") << QString() << title;
            row("title") << "pickerTitle" << title;
            row("help") << "pickerHelp"
                         << (sync ? QStringLiteral("Tick folders to sync all their contents, or expand folders to "
                                                   "tick individual files. Unticked items stop syncing and keep "
                                                   "their existing copies. Local-only items can be included too.")
                                  : QStringLiteral("Nothing is selected automatically. Tick files or whole folders, "
                                                   "or choose Select all. Expand a folder to pick individual items. "
                                                   "This selection also sets what will be watched for uploads."));
            row("note") << "pickerNote"
                         << "Excluded items are dimmed. Existing files update only if the server copy is newer; "
                            "replaced local files are backed up.";
            row("select all") << "pickerSelectAll" << "Select all";
            row("select none") << "pickerSelectNone" << "Select none";
            row("connecting") << "pickerConnecting" << "Connecting…";
            row("refresh") << "pickerRefresh" << "Refresh";
            row("cancel") << "pickerCancel" << "Cancel";
            row("confirm") << "pickerConfirm" << (sync ? "Use sync selection" : "Use selection");
        }
    }

    void thePickersFixedCaptions()
    {
        QFETCH(PickerMode, mode);
        QFETCH(QString, widget);
        QFETCH(QString, caption);
        // A slow root keeps the first listing under way, so the captions are read before any row
        // arrives.
        OpenPicker open(profile(QStringLiteral("/site/slow")), std::nullopt, mode);
        // The empty name is handled apart because findChild() with a null name matches any child,
        // not the picker itself.
        QWidget *target = widget.isEmpty() ? open.picker : open.picker->findChild<QWidget *>(widget);
        QVERIFY(target);
        // The text is read according to the widget's type: window title, button, label, and
        // otherwise the first label inside a composite widget.
        if (widget.isEmpty())
            QCOMPARE(target->windowTitle(), caption);
        else if (auto *button = qobject_cast<QAbstractButton *>(target))
            QCOMPARE(button->text(), caption);
        else if (auto *label = qobject_cast<QLabel *>(target))
            QCOMPARE(label->text(), caption);
        else
            QCOMPARE(target->findChild<QLabel *>()->text(), caption);
        open.picker->reject();
    }

    void confirmNeedsTheRootListingAndInDownloadModeASelection_data()
    {
        // The second column is the state of the confirm button once the root is listed and nothing
        // is ticked: initial download needs a selection, sync contents accepts none.
        QTest::addColumn<PickerMode>("mode");
        QTest::addColumn<bool>("enabledOnceListed");
        QTest::newRow("initial download, nothing selected") << initialDownload << false;
        QTest::newRow("sync contents, nothing selected") << syncContents << true;
    }

    void confirmNeedsTheRootListingAndInDownloadModeASelection()
    {
        QFETCH(PickerMode, mode);
        QFETCH(bool, enabledOnceListed);
        const bool syncMode = mode == syncContents;
        // Passes an explicit empty selection, where most other tests pass nullopt and let the
        // picker choose its start.
        OpenPicker open(profile(), DownloadSelection(), mode);
        QPushButton *confirm = open.button("pickerConfirm");
        QCOMPARE(confirm->text(), syncMode ? QStringLiteral("Use sync selection") : QStringLiteral("Use selection"));
        // Checked before any wait: no listing can have arrived yet, so the button must be off in
        // both modes, even in sync mode where an empty selection is valid.
        QVERIFY(!confirm->isEnabled());
        QVERIFY(open.picker->findChild<QWidget *>(QStringLiteral("pickerConnecting"))->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        QVERIFY(open.button("pickerRefresh")->isVisible());
        QCOMPARE(open.summary(), QStringLiteral("Nothing selected"));
        QCOMPARE(confirm->isEnabled(), enabledOnceListed);

        QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
        QVERIFY(confirm->isEnabled());
        QCOMPARE(open.summary(), QStringLiteral("All non-excluded files and folders"));
        QTest::mouseClick(open.button("pickerSelectNone"), Qt::LeftButton);
        // "Select none" has to lead back to the state seen right after the listing, so the same
        // expected value serves twice.
        QCOMPARE(confirm->isEnabled(), enabledOnceListed);
        if (!syncMode) {
            // Return does nothing while the button is disabled.
            QTest::keyClick(open.picker, Qt::Key_Return);
            QVERIFY(open.picker->isVisible());
            QCOMPARE(open.applied, 0);
            return;
        }
        QTest::keyClick(open.picker, Qt::Key_Return);
        // Return reaches the confirm button and applies the empty selection once. This check also
        // guards the next line, which dereferences the optional.
        QCOMPARE(open.applied, 1);
        QCOMPARE(*open.appliedSelection, DownloadSelection());
        QVERIFY(!open.picker->isVisible());
    }

    void selectAllBeforeTheRootArrivesLeavesConfirmDisabled_data()
    {
        QTest::addColumn<PickerMode>("mode");
        QTest::newRow("initial download") << initialDownload;
        QTest::newRow("sync contents") << syncContents;
    }

    void selectAllBeforeTheRootArrivesLeavesConfirmDisabled()
    {
        QFETCH(PickerMode, mode);
        OpenPicker open(profile(QStringLiteral("/site/slow")), std::nullopt, mode);
        QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
        QCOMPARE(open.summary(), QStringLiteral("All non-excluded files and folders"));
        // Makes sure the root is still loading. Without this the button check below could pass or
        // fail for the wrong reason.
        QVERIFY(open.browser().loading().contains(QString()));
        QVERIFY(!open.button("pickerConfirm")->isEnabled());
        QTest::keyClick(open.picker, Qt::Key_Return);
        // The tick itself was accepted, as the summary shows, but Return must neither apply it nor
        // close the picker.
        QCOMPARE(open.applied, 0);
        QVERIFY(open.picker->isVisible());
        open.picker->reject();
    }

    void theCheckBoxCyclesNoneAllNoneAndAPartialFolderSelectsAll()
    {
        OpenPicker open(profile(), std::nullopt, initialDownload);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        const QString folder = QStringLiteral("nested folder");
        const QString file = QStringLiteral("nested folder/keep.txt");
        // The file has no row until its folder is open and listed, so the test waits before it
        // touches the file.
        clickDisclosure(open.tree(), open.row(folder));
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(folder), listingTimeout);
        QCOMPARE(open.row(folder).data(PickerListModel::DisclosureLabelRole).toString(),
                 QStringLiteral("Collapse nested folder"));
        QCOMPARE(open.row(file).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Select nested folder/keep.txt"));

        clickCheckBox(open.tree(), open.row(file));
        QCOMPARE(open.checkBox(file), Qt::Checked);
        // One ticked file among several makes the folder partial, and the folder's description
        // says so along with what its disclosure button would do.
        QCOMPARE(open.checkBox(folder), Qt::PartiallyChecked);
        QCOMPARE(open.row(folder).data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Partially selected. Collapse nested folder"));

        // A partial box selects the folder with everything under it ...
        clickCheckBox(open.tree(), open.row(folder));
        // Read from the selection itself and not only from the box, so the mark on the folder is
        // tested apart from how the row shows it.
        QCOMPARE(open.picker->selection().mark(RelativePath(folder)), Mark::all);
        QCOMPARE(open.row(QStringLiteral("nested folder/café #.txt")).data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Selected"));
        QCOMPARE(open.row(folder).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Deselect nested folder"));
        // ... and a full one deselects it all.
        clickCheckBox(open.tree(), open.row(folder));
        QCOMPARE(open.picker->selection().mark(RelativePath(folder)), Mark::none);
        // The file was ticked on its own before. Deselecting the folder must clear that mark too,
        // or the summary would not return to nothing.
        QCOMPARE(open.checkBox(file), Qt::Unchecked);
        QCOMPARE(open.summary(), QStringLiteral("Nothing selected"));

        // A click on the name does nothing but make the row current; the
        // keyboard then reaches the same box.
        open.tree()->setFocus();
        // The middle of the row lies on the name, clear of the box, so this click must leave the
        // selection alone and only set the row that Space acts on.
        QTest::mouseClick(open.tree()->viewport(), Qt::LeftButton, {},
                          open.tree()->visualRect(open.row(file)).center());
        QCOMPARE(open.picker->selection().mark(RelativePath(file)), Mark::none);
        QTest::keyClick(open.tree(), Qt::Key_Space);
        QCOMPARE(open.picker->selection().mark(RelativePath(file)), Mark::all);
    }

    void screenReadersGetTheLabelsOfBothButtons()
    {
        OpenPicker open(profile(), std::nullopt, initialDownload);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        const QString folder = QStringLiteral("nested folder");
        const QString file = QStringLiteral("nested folder/keep.txt");
        // Goes through the accessibility interface of the view, as a screen reader does, and not
        // through the model. The line is looked up on every call because opening the folder shifts
        // it. A missing cell gives a text of its own, so the comparison fails with a clear message
        // instead of a null dereference.
        const auto read = [&](const QString &path, QAccessible::Text text) {
            QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(open.tree());
            QAccessibleInterface *cell = tree->tableInterface()->cellAt(open.lines().lineOfRow(path), 0);
            return cell ? cell->text(text) : QStringLiteral("(no cell)");
        };
        // The name says what pressing the box would do, so it turns to "Deselect" after a tick.
        // The description gives the present state, followed for a folder by its disclosure action.
        QCOMPARE(read(folder, QAccessible::Name), QStringLiteral("Select nested folder"));
        QCOMPARE(read(folder, QAccessible::Description), QStringLiteral("Not selected. Expand nested folder"));

        clickDisclosure(open.tree(), open.row(folder));
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(folder), listingTimeout);
        clickCheckBox(open.tree(), open.row(file));
        // A nested file is named by its path; the folder's disclosure by its name.
        QCOMPARE(read(file, QAccessible::Name), QStringLiteral("Deselect nested folder/keep.txt"));
        QCOMPARE(read(file, QAccessible::Description), QStringLiteral("Selected"));
        QCOMPARE(read(folder, QAccessible::Description), QStringLiteral("Partially selected. Collapse nested folder"));
        const QModelIndex env = open.row(QStringLiteral(".env"));
        QCOMPARE(env.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Select .env"));
        QCOMPARE(env.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Excluded"));
        // The painted name stays the bare name.
        QCOMPARE(open.row(file).data(Qt::DisplayRole).toString(), QStringLiteral("keep.txt"));
    }

    void anExcludedRowIsDisabledAndTaggedExcluded()
    {
        OpenPicker open(profile(), std::nullopt, syncContents);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        const QModelIndex env = open.row(QStringLiteral(".env"));
        QVERIFY(env.isValid());
        // The flag keeps the view from treating the row as usable; the click further down checks
        // that the box really ignores the mouse.
        QVERIFY(!(env.flags() & Qt::ItemIsEnabled));
        QCOMPARE(env.data(PickerListModel::TagRole).toString(), QStringLiteral("Excluded"));
        QCOMPARE(env.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Excluded"));
        QCOMPARE(open.checkBox(QStringLiteral(".env")), Qt::Unchecked);
        clickCheckBox(open.tree(), env);
        // The picker was opened with nullopt, which in this mode starts as an empty selection, so
        // equality with a default one means the click changed nothing.
        QCOMPARE(open.picker->selection(), DownloadSelection());
        // Even under "Select all" the excluded box stays an empty square.
        QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
        QCOMPARE(open.checkBox(QStringLiteral(".env")), Qt::Unchecked);
        QCOMPARE(open.row(QStringLiteral("existing.txt")).data(PickerListModel::TagRole).toString(), QString());
    }

    void anExcludedRowIsDimmedOnce()
    {
        // The excluded ".env" against the local-only folder "drafts": the
        // same name colour and the same secondary tag colour, the excluded
        // row at PickerRowDelegate::excludedOpacity as a whole, not in the
        // faint colours of a disabled row dimmed once more.
        OpenPicker open(profile(), std::nullopt, syncContents);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        const QString excluded = QStringLiteral(".env");
        const QString normal = QStringLiteral("drafts");
        // Confirms the two rows are what the measurement assumes before any pixel is compared.
        QVERIFY(open.row(excluded).data(PickerListModel::ExcludedRole).toBool());
        QCOMPARE(open.row(excluded).data(PickerListModel::TagRole).toString(), QStringLiteral("Excluded"));
        QCOMPARE(open.row(normal).data(PickerListModel::TagRole).toString(), QStringLiteral("Local only"));

        // How far the darkest ink of a part of a row, as painted on the
        // screen, lies from the background around it.
        enum class Part { name, tag };
        // Measures contrast instead of colour: the gap between the lightest and the darkest gray
        // in the area. For black text on white this is near 255, for an area without text near 0.
        const auto ink = [&](const QString &path, Part part) {
            const QModelIndex index = open.row(path);
            // Scrolls before the grab, since only what is in the viewport is painted and
            // visualRect() follows the scroll position.
            open.tree()->scrollTo(index);
            const QImage painted = open.tree()->viewport()->grab().toImage();
            const QRect row = open.tree()->visualRect(index);
            // Depth 0 fits both rows, because each stands directly under the root.
            const int nameLeft = PickerRowDelegate::nameLeft(row, 0);
            // The name is sampled over 40 pixels from its left edge, the tag over the last 90
            // pixels of the row. Both rows use the same widths, so their contrasts can be
            // compared.
            const QRect area = part == Part::name ? QRect(nameLeft, row.top(), 40, row.height())
                                                  : QRect(row.right() - 90, row.top(), 90, row.height());
            // The starting values are the wrong way round on purpose: the first pixel replaces
            // both.
            int darkest = 255;
            int lightest = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const int gray = qGray(painted.pixel(x, y));
                    darkest = std::min(darkest, gray);
                    lightest = std::max(lightest, gray);
                }
            }
            return double(lightest - darkest);
        };
        for (const Part part : {Part::name, Part::tag}) {
            const double normalInk = ink(normal, part);
            // Dimming once scales the contrast by one factor. With a normal ink of 200 and an
            // excluded ink of 90 the ratio is 0.45 and passes; dimmed again by the same factor the
            // ink is 40.5, the ratio about 0.2, and the check fails.
            const double ratio = ink(excluded, part) / normalInk;
            // Shows that the normal row has clearly visible text, so the ratio rests on ink and
            // not on noise. A zero here would make the division above infinite or NaN, but this
            // check fails first.
            QVERIFY2(normalInk > 60, qPrintable(QString::number(normalInk)));
            QVERIFY2(ratio > 0.38 && ratio < 0.55,
                     qPrintable(QStringLiteral("%1 at %2 of a normal row's ink")
                                    .arg(part == Part::name ? "name" : "tag")
                                    .arg(ratio)));
        }
    }

    void markupInServerNamesShowsLiterally()
    {
        const QString folder = QStringLiteral("<b>markup");
        const QString file = QStringLiteral("<h1>Big<b>bold.html");
        const QString nested = QStringLiteral("<i>Tom &amp; Jerry");
        // The root itself has markup in its name, which puts that name into the subtitle as well
        // as the paths.
        OpenPicker open(profile(QStringLiteral("/site/") + folder), std::nullopt, initialDownload);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        QCOMPARE(open.picker->findChild<QLabel *>(QStringLiteral("pickerSubtitle"))->text(),
                 QStringLiteral("127.0.0.1 · /site/") + folder);
        QCOMPARE(open.row(file).data(Qt::DisplayRole).toString(), file);
        QCOMPARE(open.row(nested).data(PickerListModel::DisclosureLabelRole).toString(),
                 QStringLiteral("Expand ") + nested);
        QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(open.tree());
        QCOMPARE(tree->tableInterface()->cellAt(open.lines().lineOfRow(file), 0)->text(QAccessible::Name),
                 QStringLiteral("Select ") + file);

        // The folder goes from the server, and its listing fails: its error
        // line too shows what it says as it stands.
        QVERIFY(QDir(serverSite() + QStringLiteral("/") + folder + QStringLiteral("/") + nested).removeRecursively());
        clickDisclosure(open.tree(), open.row(nested));
        QTRY_VERIFY_WITH_TIMEOUT(open.settled(nested), listingTimeout);
        // The wait above ends on either outcome, so a listing that wrongly succeeds is reported
        // here at once instead of after the timeout.
        QVERIFY(open.browser().errors().contains(nested));

        // Pointing at a row shows no tooltip that renders the name.
        const QPoint at = open.tree()->visualRect(open.row(file)).center();
        // Sent straight to the viewport, so the tooltip code runs now without a hover delay. The
        // event needs both the local and the global position of the row's middle.
        QHelpEvent help(QEvent::ToolTip, at, open.tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(open.tree()->viewport(), &help);
        // No tooltip at all is fine. If there is one, the name has to survive Qt's own choice
        // between plain and rich text.
        if (QToolTip::isVisible())
            QVERIFY2(shownAs(QToolTip::text(), Qt::AutoText).contains(file), qPrintable(QToolTip::text()));
        // Runs last, when the error line exists too, so its widgets are searched with the rest.
        // Comparing with an empty list makes a failure print the offending places.
        for (const QString &text : {folder, file, nested})
            QCOMPARE(richTextPlaces(open.picker, text), QStringList());
    }

    void localOnlyItemsShowOnlyInSyncMode()
    {
        {
            // The inner block destroys this picker and its window before the second one opens in
            // the other mode.
            OpenPicker open(profile(), std::nullopt, syncContents);
            QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
            const QModelIndex drafts = open.row(QStringLiteral("drafts"));
            QVERIFY(drafts.isValid());
            QCOMPARE(drafts.data(PickerListModel::TagRole).toString(), QStringLiteral("Local only"));
            QVERIFY(drafts.data(PickerListModel::DirectoryRole).toBool());
            // A local-only folder opens with its local items and no server request.
            clickDisclosure(open.tree(), drafts);
            // The browser records a local-only folder as listed in the same way as a server
            // folder, so the usual wait serves here.
            QTRY_VERIFY_WITH_TIMEOUT(open.listed(QStringLiteral("drafts")), listingTimeout);
            QCOMPARE(open.row(QStringLiteral("drafts/notes.md")).data(PickerListModel::TagRole).toString(),
                     QStringLiteral("Local only"));
            // Present on both sides: the server's entry, without a tag.
            QCOMPARE(open.row(QStringLiteral("existing.txt")).data(PickerListModel::TagRole).toString(), QString());
        }
        OpenPicker open(profile(), std::nullopt, initialDownload);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        // -1 means the path has no line at all, not merely a hidden tag.
        QCOMPARE(open.lines().lineOfRow(QStringLiteral("drafts")), -1);
    }

    void eachExtraLineStandsUnderItsFolder()
    {
        OpenPicker open(profile(), std::nullopt, initialDownload);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        // The server loses a folder after the root was listed: its own
        // listing then fails.
        QVERIFY(QDir(serverSite() + QStringLiteral("/vanishing")).removeRecursively());

        // Each row is looked up just before its click, because every folder opened adds lines and
        // moves those below it.
        for (const QString &folder : {QStringLiteral("empty"), QStringLiteral("vanishing"), QStringLiteral("slow")})
            clickDisclosure(open.tree(), open.row(folder));
        // "slow" is left out of this wait: its listing has to be still under way when its loading
        // line is checked further down.
        QTRY_VERIFY_WITH_TIMEOUT(open.settled(QStringLiteral("empty")) && open.settled(QStringLiteral("vanishing")),
                                 listingTimeout);

        const int empty = open.lines().lineOfRow(QStringLiteral("empty"));
        // An extra line comes directly after its folder, so the folder's line plus one is where
        // each kind is expected.
        QCOMPARE(open.kindAt(empty + 1), Kind::emptyFolder);
        QCOMPARE(open.lines().lines().at(empty + 1).message, QStringLiteral("Empty folder"));
        // Collapsed and opened again, a listed folder shows its listing at
        // once: no second listing, no loading line.
        clickDisclosure(open.tree(), open.row(QStringLiteral("empty")));
        // Once collapsed, the next line is an ordinary row again, so the "Empty folder" line went
        // away with the folder's contents.
        QCOMPARE(open.kindAt(empty + 1), Kind::row);
        clickDisclosure(open.tree(), open.row(QStringLiteral("empty")));
        QVERIFY(!open.browser().loading().contains(QStringLiteral("empty")));
        QCOMPARE(open.kindAt(empty + 1), Kind::emptyFolder);

        const int slow = open.lines().lineOfRow(QStringLiteral("slow"));
        QCOMPARE(open.kindAt(slow + 1), Kind::loading);
        QCOMPARE(open.lines().lines().at(slow + 1).message, QStringLiteral("Loading folder…"));

        const int vanishing = open.lines().lineOfRow(QStringLiteral("vanishing"));
        QCOMPARE(open.kindAt(vanishing + 1), Kind::error);
        const QString message = open.browser().errors().at(RelativePath(QStringLiteral("vanishing")));
        // An empty message would make the comparison with the label below pass without proving
        // anything.
        QVERIFY(!message.isEmpty());
        // The line is a real widget with the message and "Retry".
        auto *line = qobject_cast<PickerErrorLine *>(open.tree()->indexWidget(open.lines().index(vanishing + 1)));
        QVERIFY(line);
        QCOMPARE(line->findChild<QLabel *>(QStringLiteral("pickerErrorText"))->text(), message);
        // bottom() is the last pixel inside a QRect: a row at 100 with height 20 ends at 119, and
        // the line under it starts at 120 or later.
        QVERIFY(open.tree()->visualRect(open.lines().index(vanishing + 1)).top()
                >= open.tree()->visualRect(open.row(QStringLiteral("vanishing"))).bottom());

        // Retry lists the folder again: the error line goes, a loading line
        // takes its place until the listing ends.
        writeFile(serverSite() + QStringLiteral("/vanishing/back.txt"), "back");
        // The folder is back on the server by now, so this second attempt can succeed and turn the
        // error into a listing.
        QTest::mouseClick(line->findChild<QPushButton *>(QStringLiteral("pickerRetry")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QStringLiteral("vanishing")), listingTimeout);
        QVERIFY(open.lines().lineOf(Kind::error, QStringLiteral("vanishing")) < 0);
        QVERIFY(open.lines().lineOfRow(QStringLiteral("vanishing/back.txt")) > vanishing);
        open.picker->reject();
    }

    void theRootsOwnLines()
    {
        {
            OpenPicker open(profile(QStringLiteral("/site/empty")), std::nullopt, initialDownload);
            QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
            // The message is the only line, so an empty root shows neither rows nor a loading
            // line.
            QCOMPARE(open.lines().lines().size(), 1);
            QCOMPARE(open.kindAt(0), Kind::rootEmpty);
            QCOMPARE(open.lines().lines().at(0).message, QStringLiteral("This remote folder is empty."));
            // Confirming an empty folder still needs a selection here.
            QVERIFY(!open.button("pickerConfirm")->isEnabled());
            QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
            // "Select all" counts as a selection even though there is no row to tick.
            QVERIFY(open.button("pickerConfirm")->isEnabled());
        }
        OpenPicker open(profile(QStringLiteral("/site/missing")), std::nullopt, syncContents);
        QTRY_VERIFY_WITH_TIMEOUT(open.settled(QString()), listingTimeout);
        QCOMPARE(open.kindAt(0), Kind::rootError);
        auto *line = qobject_cast<PickerErrorLine *>(open.tree()->indexWidget(open.lines().index(0)));
        QVERIFY(line);
        // In sync mode an empty selection would do, so the failed root listing is what keeps the
        // button off.
        QVERIFY(!open.button("pickerConfirm")->isEnabled());
        // Retry has to start the listing within the click itself: the next check looks at the
        // loading set without waiting.
        QTest::mouseClick(line->findChild<QPushButton *>(QStringLiteral("pickerRetry")), Qt::LeftButton);
        // The line disappears when the new listing starts.
        QVERIFY(open.browser().loading().contains(QString()));
        // The list may be empty while the root loads, and the first half of the condition keeps
        // kindAt(0) from reading a line that isn't there.
        QVERIFY(open.lines().lines().isEmpty() || open.kindAt(0) != Kind::rootError);
        // Also waits for the loading set to empty, so the error seen afterwards belongs to the
        // second listing.
        QTRY_VERIFY_WITH_TIMEOUT(open.settled(QString()) && open.browser().loading().empty(), listingTimeout);
        QCOMPARE(open.kindAt(0), Kind::rootError);
    }

    void aFailedRefreshKeepsTheRowsItHad()
    {
        OpenPicker open(profile(QStringLiteral("/site/moving")), std::nullopt, initialDownload);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
        QVERIFY(open.button("pickerConfirm")->isEnabled());
        // The folder moves away only after a successful listing, so the refresh fails while the
        // picker still has rows to keep.
        QVERIFY(QDir().rename(serverSite() + QStringLiteral("/moving"), serverSite() + QStringLiteral("/moved")));

        QTest::mouseClick(open.button("pickerRefresh"), Qt::LeftButton);
        QVERIFY(!open.button("pickerRefresh")->isVisible());
        // Waits for the error itself, since settled() is also satisfied by an earlier listing and
        // could return too soon.
        QTRY_VERIFY_WITH_TIMEOUT(open.browser().errors().contains(QString()), listingTimeout);
        QCOMPARE(open.kindAt(0), Kind::rootError);
        QCOMPARE(open.kindAt(1), Kind::row);
        QVERIFY(open.row(QStringLiteral("one.txt")).isValid());
        // A root that was listed once is enough: the later failure doesn't take confirming away.
        QVERIFY(open.button("pickerConfirm")->isEnabled());
        QVERIFY(QDir().rename(serverSite() + QStringLiteral("/moved"), serverSite() + QStringLiteral("/moving")));
    }

    void cancelAndEscapeNeverApply()
    {
        OpenPicker open(profile(), std::nullopt, syncContents);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
        QTest::mouseClick(open.button("pickerCancel"), Qt::LeftButton);
        QVERIFY(!open.picker->isVisible());

        // Opens the same picker object again, which tests that a cancelled tick is not carried
        // over.
        open.picker->open();
        // A fresh showing: a new browser and the starting selection again.
        QCOMPARE(open.picker->selection(), DownloadSelection());
        // Read before any events are handled, so the root listing of the new showing cannot have
        // come in yet.
        QVERIFY(open.browser().children().empty());
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
        QTest::keyClick(open.picker, Qt::Key_Escape);
        QVERIFY(!open.picker->isVisible());
        // One count covers both ways out, the Cancel button and Escape, each tried with everything
        // selected.
        QCOMPARE(open.applied, 0);
    }

    void minimisingAndRestoringKeepsTheShowing()
    {
        OpenPicker open(profile(), std::nullopt, initialDownload);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        const QString file = QStringLiteral("existing.txt");
        clickCheckBox(open.tree(), open.row(file));
        clickDisclosure(open.tree(), open.row(QStringLiteral("slow")));
        // Waits for a real process, so that the picker is minimised with a listing in flight and
        // not merely queued.
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() > 0, listingTimeout);
        // Kept for its address, to compare after restoring: a new showing would have brought
        // another browser.
        const RemoteBrowserModel *browser = open.picker->browser();
        const DownloadSelection ticked = open.picker->selection();
        QCOMPARE(ticked.mark(RelativePath(file)), Mark::all);

        open.picker->setWindowState(Qt::WindowMinimized);
        // Lets the window state events be handled before the picker is restored; otherwise the two
        // changes could run together untested.
        QTest::qWait(100);
        open.picker->setWindowState(Qt::WindowNoState);
        QVERIFY(open.picker->isVisible());
        // The same browser, its listing of the root and the one under way,
        // and the user's ticks.
        QVERIFY(open.picker->browser() == browser);
        QVERIFY(open.listed(QString()));
        QVERIFY(open.browser().expanded().contains(QStringLiteral("slow")));
        QVERIFY(open.browser().loading().contains(QStringLiteral("slow")));
        QVERIFY(runningCurls() > 0);
        // The selection is compared as a whole with the copy taken before, and the summary label
        // with the text that copy gives.
        QCOMPARE(open.picker->selection(), ticked);
        QCOMPARE(open.summary(), ticked.summary());
        QVERIFY(open.button("pickerConfirm")->isEnabled());
        open.picker->reject();
        // Leaves no curl behind, which the next test needs: it starts by expecting none.
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() == 0, 5000);
    }

    void closingCancelsTheListingsUnderWay()
    {
        OpenPicker open(profile(), std::nullopt, initialDownload);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        // The root's curl has already been reaped, so a process counted after the click belongs to
        // the slow folder.
        QCOMPARE(runningCurls(), 0);
        clickDisclosure(open.tree(), open.row(QStringLiteral("slow")));
        QVERIFY(open.browser().loading().contains(QStringLiteral("slow")));
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() > 0, listingTimeout);

        // Started before close(), so the time includes the closing itself and not just the waits
        // after it.
        QElapsedTimer closing;
        closing.start();
        open.picker->close();
        QVERIFY(!open.picker->isVisible());
        // The server would answer only after its slow-listing delay; the
        // cancelled curl ends now.
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() == 0, 5000);
        // The browser can still be read after closing, and its loading set has to empty although
        // no answer came.
        QTRY_VERIFY_WITH_TIMEOUT(open.browser().loading().empty(), 5000);
        QVERIFY(closing.elapsed() < 10000);
        // A cancelled listing leaves no trace: neither a result, which would look like an empty
        // folder, nor an error with a Retry line.
        QVERIFY(!open.browser().children().contains(QStringLiteral("slow")));
        QVERIFY(!open.browser().errors().contains(QStringLiteral("slow")));
    }

    void deletingThePickerDuringAListingIsSafe()
    {
        // On the heap, so the test can destroy it at a chosen moment while the root listing runs.
        auto open = std::make_unique<OpenPicker>(profile(QStringLiteral("/site/slow")), std::nullopt, syncContents);
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() > 0, listingTimeout);
        // Destroys the window and with it the picker as its child, without reject() or close()
        // being called first.
        open.reset();
        // Looks at the processes directly, as there is no browser left to ask. Each curl has to be
        // gone and reaped.
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() == 0, 5000);
        // Let the dropped result arrive and be dropped.
        QTest::qWait(200);
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PickerTest)
#include "picker_test.moc"
