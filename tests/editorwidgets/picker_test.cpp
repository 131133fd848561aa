// The remote file picker on real widgets against the loopback fixture: its
// confirm gate, the check boxes, excluded and local-only rows, the lines
// under folders, Refresh, Cancel and what closing does to its listings.

#include "EditorTestSupport.h"

#include "editor/RemoteBrowserModel.h"
#include "editor/widgets/PickerErrorLine.h"
#include "editor/widgets/PickerListModel.h"
#include "editor/widgets/RemoteDownloadPicker.h"
#include "kit/Icons.h"

#include <QAccessible>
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

using namespace corvane;
using namespace corvane::testing;

namespace {

using Kind = PickerListModel::Kind;
using Mark = DownloadSelection::Mark;

constexpr int listingTimeout = 15000;

// A picker over a window of its own, as the editor shows it.
struct OpenPicker {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    RemoteDownloadPicker *picker = nullptr;
    int applied = 0;
    std::optional<DownloadSelection> appliedSelection;

    OpenPicker(const Profile &profile, std::optional<DownloadSelection> selection, bool syncMode)
    {
        window->resize(800, 700);
        window->show();
        picker = new RemoteDownloadPicker(profile, fixturePassword(), std::move(selection), syncMode,
                                          [this](const DownloadSelection &chosen) {
                                              ++applied;
                                              appliedSelection = chosen;
                                          },
                                          window.get());
        picker->open();
    }

    const RemoteBrowserModel &browser() const { return *picker->browser(); }
    QPushButton *button(const char *name) const { return picker->findChild<QPushButton *>(QString::fromLatin1(name)); }
    QListView *tree() const { return picker->findChild<QListView *>(QStringLiteral("pickerTree")); }
    QString summary() const { return picker->findChild<QLabel *>(QStringLiteral("pickerSummary"))->text(); }
    const PickerListModel &lines() const { return *picker->lines(); }
    QModelIndex row(const QString &path) const { return lines().index(lines().lineOfRow(path)); }
    bool listed(const QString &path) const { return browser().children().contains(path); }
    bool settled(const QString &path) const
    {
        return browser().children().contains(path) || browser().errors().contains(path);
    }
    Kind kindAt(int line) const { return lines().lines().at(line).kind; }
};

} // namespace

class PickerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_local;
    QString m_localFolder;

    Profile profile(const QString &remoteFolder = QStringLiteral("/site")) const
    {
        return fixtureProfile(remoteFolder, m_localFolder).validated();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        kit::installIconTheme();
        m_localFolder = QFileInfo(m_local.path()).canonicalFilePath();
        // Locally only: a folder and a file the server does not have.
        writeFile(m_localFolder + QStringLiteral("/drafts/notes.md"), "local only");
        writeFile(m_localFolder + QStringLiteral("/existing.txt"), "server original");
        const QString site = serverSite();
        writeFile(site + QStringLiteral("/slow/inside.txt"), "slow");
        writeFile(site + QStringLiteral("/moving/one.txt"), "1");
        writeFile(site + QStringLiteral("/vanishing/two.txt"), "2");
    }

    void confirmNeedsTheRootListingAndInDownloadModeASelection_data()
    {
        QTest::addColumn<bool>("syncMode");
        QTest::addColumn<bool>("enabledOnceListed");
        QTest::newRow("initial download, nothing selected") << false << false;
        QTest::newRow("sync contents, nothing selected") << true << true;
    }

    void confirmNeedsTheRootListingAndInDownloadModeASelection()
    {
        QFETCH(bool, syncMode);
        QFETCH(bool, enabledOnceListed);
        OpenPicker open(profile(), DownloadSelection(), syncMode);
        QPushButton *confirm = open.button("pickerConfirm");
        QCOMPARE(confirm->text(), syncMode ? QStringLiteral("Use sync selection") : QStringLiteral("Use selection"));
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
        QCOMPARE(confirm->isEnabled(), enabledOnceListed);
        if (!syncMode) {
            // Return does nothing while the button is disabled.
            QTest::keyClick(open.picker, Qt::Key_Return);
            QVERIFY(open.picker->isVisible());
            QCOMPARE(open.applied, 0);
            return;
        }
        QTest::keyClick(open.picker, Qt::Key_Return);
        QCOMPARE(open.applied, 1);
        QCOMPARE(*open.appliedSelection, DownloadSelection());
        QVERIFY(!open.picker->isVisible());
    }

    void selectAllBeforeTheRootArrivesLeavesConfirmDisabled_data()
    {
        QTest::addColumn<bool>("syncMode");
        QTest::newRow("initial download") << false;
        QTest::newRow("sync contents") << true;
    }

    void selectAllBeforeTheRootArrivesLeavesConfirmDisabled()
    {
        QFETCH(bool, syncMode);
        OpenPicker open(profile(QStringLiteral("/site/slow")), std::nullopt, syncMode);
        QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
        QCOMPARE(open.summary(), QStringLiteral("All non-excluded files and folders"));
        QVERIFY(open.browser().loading().contains(QString()));
        QVERIFY(!open.button("pickerConfirm")->isEnabled());
        QTest::keyClick(open.picker, Qt::Key_Return);
        QCOMPARE(open.applied, 0);
        QVERIFY(open.picker->isVisible());
        open.picker->reject();
    }

    void theCheckBoxCyclesNoneAllNoneAndAPartialFolderSelectsAll()
    {
        OpenPicker open(profile(), std::nullopt, false);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        const QString folder = QStringLiteral("nested folder");
        const QString file = QStringLiteral("nested folder/keep.txt");
        clickDisclosure(open.tree(), open.row(folder));
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(folder), listingTimeout);
        QCOMPARE(open.row(folder).data(PickerListModel::DisclosureLabelRole).toString(),
                 QStringLiteral("Collapse nested folder"));
        QCOMPARE(open.row(file).data(PickerListModel::CheckLabelRole).toString(),
                 QStringLiteral("Select nested folder/keep.txt"));

        clickCheckBox(open.tree(), open.row(file));
        QCOMPARE(open.row(file).data(PickerListModel::CheckSymbolRole).toString(),
                 QStringLiteral("checkmark.square.fill"));
        QCOMPARE(open.row(folder).data(PickerListModel::CheckSymbolRole).toString(),
                 QStringLiteral("minus.square.fill"));
        QCOMPARE(open.row(folder).data(PickerListModel::CheckValueRole).toString(),
                 QStringLiteral("Partially selected"));

        // A partial box selects the folder with everything under it ...
        clickCheckBox(open.tree(), open.row(folder));
        QCOMPARE(open.picker->selection().mark(RelativePath(folder)), Mark::all);
        QCOMPARE(open.row(QStringLiteral("nested folder/café #.txt")).data(PickerListModel::CheckValueRole).toString(),
                 QStringLiteral("Selected"));
        QCOMPARE(open.row(folder).data(PickerListModel::CheckLabelRole).toString(),
                 QStringLiteral("Deselect nested folder"));
        // ... and a full one deselects it all.
        clickCheckBox(open.tree(), open.row(folder));
        QCOMPARE(open.picker->selection().mark(RelativePath(folder)), Mark::none);
        QCOMPARE(open.row(file).data(PickerListModel::CheckSymbolRole).toString(), QStringLiteral("square"));
        QCOMPARE(open.summary(), QStringLiteral("Nothing selected"));

        // A click on the name does nothing but make the row current; the
        // keyboard then reaches the same box.
        open.tree()->setFocus();
        QTest::mouseClick(open.tree()->viewport(), Qt::LeftButton, {},
                          open.tree()->visualRect(open.row(file)).center());
        QCOMPARE(open.picker->selection().mark(RelativePath(file)), Mark::none);
        QTest::keyClick(open.tree(), Qt::Key_Space);
        QCOMPARE(open.picker->selection().mark(RelativePath(file)), Mark::all);
    }

    void screenReadersGetTheLabelsOfBothButtons()
    {
        OpenPicker open(profile(), std::nullopt, false);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        const QString folder = QStringLiteral("nested folder");
        const QString file = QStringLiteral("nested folder/keep.txt");
        const auto read = [&](const QString &path, QAccessible::Text text) {
            QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(open.tree());
            QAccessibleInterface *cell = tree->tableInterface()->cellAt(open.lines().lineOfRow(path), 0);
            return cell ? cell->text(text) : QStringLiteral("(no cell)");
        };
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
        OpenPicker open(profile(), std::nullopt, true);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        const QModelIndex env = open.row(QStringLiteral(".env"));
        QVERIFY(env.isValid());
        QVERIFY(!(env.flags() & Qt::ItemIsEnabled));
        QCOMPARE(env.data(PickerListModel::TagRole).toString(), QStringLiteral("Excluded"));
        QCOMPARE(env.data(PickerListModel::CheckValueRole).toString(), QStringLiteral("Excluded"));
        QCOMPARE(env.data(PickerListModel::CheckSymbolRole).toString(), QStringLiteral("square"));
        clickCheckBox(open.tree(), env);
        QCOMPARE(open.picker->selection(), DownloadSelection());
        // Even under "Select all" the excluded box stays an empty square.
        QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
        QCOMPARE(open.row(QStringLiteral(".env")).data(PickerListModel::CheckSymbolRole).toString(),
                 QStringLiteral("square"));
        QCOMPARE(open.row(QStringLiteral("existing.txt")).data(PickerListModel::TagRole).toString(), QString());
    }

    void localOnlyItemsShowOnlyInSyncMode()
    {
        {
            OpenPicker open(profile(), std::nullopt, true);
            QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
            const QModelIndex drafts = open.row(QStringLiteral("drafts"));
            QVERIFY(drafts.isValid());
            QCOMPARE(drafts.data(PickerListModel::TagRole).toString(), QStringLiteral("Local only"));
            QVERIFY(drafts.data(PickerListModel::DirectoryRole).toBool());
            // A local-only folder opens with its local items and no server request.
            clickDisclosure(open.tree(), drafts);
            QTRY_VERIFY_WITH_TIMEOUT(open.listed(QStringLiteral("drafts")), listingTimeout);
            QCOMPARE(open.row(QStringLiteral("drafts/notes.md")).data(PickerListModel::TagRole).toString(),
                     QStringLiteral("Local only"));
            // Present on both sides: the server's entry, without a tag.
            QCOMPARE(open.row(QStringLiteral("existing.txt")).data(PickerListModel::TagRole).toString(), QString());
        }
        OpenPicker open(profile(), std::nullopt, false);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        QCOMPARE(open.lines().lineOfRow(QStringLiteral("drafts")), -1);
    }

    void eachExtraLineStandsUnderItsFolder()
    {
        OpenPicker open(profile(), std::nullopt, false);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        // The server loses a folder after the root was listed: its own
        // listing then fails.
        QVERIFY(QDir(serverSite() + QStringLiteral("/vanishing")).removeRecursively());

        for (const QString &folder : {QStringLiteral("empty"), QStringLiteral("vanishing"), QStringLiteral("slow")})
            clickDisclosure(open.tree(), open.row(folder));
        QTRY_VERIFY_WITH_TIMEOUT(open.settled(QStringLiteral("empty")) && open.settled(QStringLiteral("vanishing")),
                                 listingTimeout);

        const int empty = open.lines().lineOfRow(QStringLiteral("empty"));
        QCOMPARE(open.kindAt(empty + 1), Kind::emptyFolder);
        QCOMPARE(open.lines().lines().at(empty + 1).message, QStringLiteral("Empty folder"));
        // Collapsed and opened again, a listed folder shows its listing at
        // once: no second listing, no loading line.
        clickDisclosure(open.tree(), open.row(QStringLiteral("empty")));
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
        QVERIFY(!message.isEmpty());
        // The line is a real widget with the message and "Retry".
        auto *line = qobject_cast<PickerErrorLine *>(open.tree()->indexWidget(open.lines().index(vanishing + 1)));
        QVERIFY(line);
        QCOMPARE(line->findChild<QLabel *>(QStringLiteral("pickerErrorText"))->text(), message);
        QVERIFY(open.tree()->visualRect(open.lines().index(vanishing + 1)).top()
                >= open.tree()->visualRect(open.row(QStringLiteral("vanishing"))).bottom());

        // Retry lists the folder again: the error line goes, a loading line
        // takes its place until the listing ends.
        writeFile(serverSite() + QStringLiteral("/vanishing/back.txt"), "back");
        QTest::mouseClick(line->findChild<QPushButton *>(QStringLiteral("pickerRetry")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QStringLiteral("vanishing")), listingTimeout);
        QVERIFY(open.lines().lineOf(Kind::error, QStringLiteral("vanishing")) < 0);
        QVERIFY(open.lines().lineOfRow(QStringLiteral("vanishing/back.txt")) > vanishing);
        open.picker->reject();
    }

    void theRootsOwnLines()
    {
        {
            OpenPicker open(profile(QStringLiteral("/site/empty")), std::nullopt, false);
            QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
            QCOMPARE(open.lines().lines().size(), 1);
            QCOMPARE(open.kindAt(0), Kind::rootEmpty);
            QCOMPARE(open.lines().lines().at(0).message, QStringLiteral("This remote folder is empty."));
            // Confirming an empty folder still needs a selection here.
            QVERIFY(!open.button("pickerConfirm")->isEnabled());
            QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
            QVERIFY(open.button("pickerConfirm")->isEnabled());
        }
        OpenPicker open(profile(QStringLiteral("/site/missing")), std::nullopt, true);
        QTRY_VERIFY_WITH_TIMEOUT(open.settled(QString()), listingTimeout);
        QCOMPARE(open.kindAt(0), Kind::rootError);
        auto *line = qobject_cast<PickerErrorLine *>(open.tree()->indexWidget(open.lines().index(0)));
        QVERIFY(line);
        QVERIFY(!open.button("pickerConfirm")->isEnabled());
        QTest::mouseClick(line->findChild<QPushButton *>(QStringLiteral("pickerRetry")), Qt::LeftButton);
        // The line disappears when the new listing starts.
        QVERIFY(open.browser().loading().contains(QString()));
        QVERIFY(open.lines().lines().isEmpty() || open.kindAt(0) != Kind::rootError);
        QTRY_VERIFY_WITH_TIMEOUT(open.settled(QString()) && open.browser().loading().empty(), listingTimeout);
        QCOMPARE(open.kindAt(0), Kind::rootError);
    }

    void aFailedRefreshKeepsTheRowsItHad()
    {
        OpenPicker open(profile(QStringLiteral("/site/moving")), std::nullopt, false);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
        QVERIFY(open.button("pickerConfirm")->isEnabled());
        QVERIFY(QDir().rename(serverSite() + QStringLiteral("/moving"), serverSite() + QStringLiteral("/moved")));

        QTest::mouseClick(open.button("pickerRefresh"), Qt::LeftButton);
        QVERIFY(!open.button("pickerRefresh")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(open.browser().errors().contains(QString()), listingTimeout);
        QCOMPARE(open.kindAt(0), Kind::rootError);
        QCOMPARE(open.kindAt(1), Kind::row);
        QVERIFY(open.row(QStringLiteral("one.txt")).isValid());
        QVERIFY(open.button("pickerConfirm")->isEnabled());
        QVERIFY(QDir().rename(serverSite() + QStringLiteral("/moved"), serverSite() + QStringLiteral("/moving")));
    }

    void cancelAndEscapeNeverApply()
    {
        OpenPicker open(profile(), std::nullopt, true);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
        QTest::mouseClick(open.button("pickerCancel"), Qt::LeftButton);
        QVERIFY(!open.picker->isVisible());

        open.picker->open();
        // A fresh showing: a new browser and the starting selection again.
        QCOMPARE(open.picker->selection(), DownloadSelection());
        QVERIFY(open.browser().children().empty());
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        QTest::mouseClick(open.button("pickerSelectAll"), Qt::LeftButton);
        QTest::keyClick(open.picker, Qt::Key_Escape);
        QVERIFY(!open.picker->isVisible());
        QCOMPARE(open.applied, 0);
    }

    void minimisingAndRestoringKeepsTheShowing()
    {
        OpenPicker open(profile(), std::nullopt, false);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        const QString file = QStringLiteral("existing.txt");
        clickCheckBox(open.tree(), open.row(file));
        clickDisclosure(open.tree(), open.row(QStringLiteral("slow")));
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() > 0, listingTimeout);
        const RemoteBrowserModel *browser = open.picker->browser();
        const DownloadSelection ticked = open.picker->selection();
        QCOMPARE(ticked.mark(RelativePath(file)), Mark::all);

        open.picker->setWindowState(Qt::WindowMinimized);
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
        QCOMPARE(open.picker->selection(), ticked);
        QCOMPARE(open.summary(), ticked.summary());
        QVERIFY(open.button("pickerConfirm")->isEnabled());
        open.picker->reject();
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() == 0, 5000);
    }

    void closingCancelsTheListingsUnderWay()
    {
        OpenPicker open(profile(), std::nullopt, false);
        QTRY_VERIFY_WITH_TIMEOUT(open.listed(QString()), listingTimeout);
        QCOMPARE(runningCurls(), 0);
        clickDisclosure(open.tree(), open.row(QStringLiteral("slow")));
        QVERIFY(open.browser().loading().contains(QStringLiteral("slow")));
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() > 0, listingTimeout);

        QElapsedTimer closing;
        closing.start();
        open.picker->close();
        QVERIFY(!open.picker->isVisible());
        // The server would answer after 20 seconds; the cancelled curl ends now.
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() == 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(open.browser().loading().empty(), 5000);
        QVERIFY(closing.elapsed() < 10000);
        QVERIFY(!open.browser().children().contains(QStringLiteral("slow")));
        QVERIFY(!open.browser().errors().contains(QStringLiteral("slow")));
    }

    void deletingThePickerDuringAListingIsSafe()
    {
        auto open = std::make_unique<OpenPicker>(profile(QStringLiteral("/site/slow")), std::nullopt, true);
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() > 0, listingTimeout);
        open.reset();
        QTRY_VERIFY_WITH_TIMEOUT(runningCurls() == 0, 5000);
        // Let the dropped result arrive and be dropped.
        QTest::qWait(200);
    }
};

QTEST_MAIN(PickerTest)
#include "picker_test.moc"
