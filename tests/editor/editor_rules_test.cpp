// The editor's decisions as tables: the default button's title, when a
// save rescans the local folder, the picker's starting selection and what a
// confirmed selection does to the draft and the download switch.

#include "editor/EditorRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvane;
using namespace corvane::editor;

// Registers the types with Qt's meta-object system, which the table columns and QFETCH need to
// store and fetch them.
Q_DECLARE_METATYPE(std::optional<corvane::DownloadSelection>)
Q_DECLARE_METATYPE(corvane::editor::PickerMode)

namespace {

// A selection with one folder ticked, for the cases where there is something to download.
DownloadSelection some()
{
    return DownloadSelection(PathMap<bool>{{RelativePath(QStringLiteral("assets")), true}});
}

// Has an entry, but an unticked one. It differs from a missing selection and from an empty one, so
// a rule that only asks whether a selection exists gives itself away.
DownloadSelection nothing()
{
    return DownloadSelection(PathMap<bool>{{RelativePath(QStringLiteral("assets")), false}});
}

} // namespace

// The rules are plain functions, so no editor window is opened. A slot ending in _data fills a
// table, and the slot of the same name runs once for each row, fetching its values by column name.
class EditorRulesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The values are chosen so that each change in the tests is a real one: port 2121 can become
    // 21, and the composed é can be replaced by its decomposed form or by a plain e.
    Profile storedProfile() const
    {
        Profile profile;
        profile.name = QStringLiteral("Site");
        profile.host = QStringLiteral("ftp.example.com");
        profile.port = 2121;
        profile.username = QStringLiteral("caf\u00e9");
        profile.remoteFolder = QStringLiteral("/www/caf\u00e9");
        // Canonical, because the temporary folder may itself lie behind a link. Otherwise the path
        // could differ from the resolved one although both mean the same folder.
        profile.localFolder = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/site");
        return profile;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(storedProfile().localFolder));
        // The link leads to the stored local folder, giving a second spelling of the same place.
        // Both must exist on disk before the rows that resolve paths are run.
        QVERIFY(QFile::link(storedProfile().localFolder, m_dir.path() + QStringLiteral("/link")));
    }

    void theDefaultButtonsTitle_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("downloadFirst");
        QTest::addColumn<bool>("startOnSave");
        QTest::addColumn<bool>("hasOriginal");
        QTest::addColumn<std::optional<DownloadSelection>>("initial");
        QTest::addColumn<QString>("title");
        // A typed empty value, since each streamed value must have exactly its column's type; a
        // bare std::nullopt would not fit. The filled selections are wrapped in std::optional for
        // the same reason.
        const std::optional<DownloadSelection> none;
        // The other switches are on as well, so the row shows that a running save hides every
        // other title.
        QTest::newRow("busy wins") << true << true << true << false << none << "Saving…";
        QTest::newRow("download, no selection") << false << true << true << true << none
                                                << "Choose download contents…";
        // A selection with nothing ticked counts like none at all: the button still asks for the
        // contents.
        QTest::newRow("download, selection of nothing") << false << true << false << false
                                                        << std::optional(nothing()) << "Choose download contents…";
        QTest::newRow("new, download and start") << false << true << true << false << std::optional(some())
                                                 << "Create profile && download";
        QTest::newRow("stored, download and start") << false << true << true << true << std::optional(some())
                                                    << "Save && resynchronise";
        // With a usable selection but no start on save, the title does not mention the download
        // and depends only on whether the profile is new or stored.
        QTest::newRow("new, download without start") << false << true << false << false << std::optional(some())
                                                     << "Create profile";
        QTest::newRow("new") << false << false << true << false << none << "Create profile";
        QTest::newRow("stored, both off") << false << false << false << true << none << "Save changes";
        QTest::newRow("stored, download without start") << false << true << false << true << std::optional(some())
                                                        << "Save changes";
    }

    void theDefaultButtonsTitle()
    {
        QFETCH(bool, busy);
        QFETCH(bool, downloadFirst);
        QFETCH(bool, startOnSave);
        QFETCH(bool, hasOriginal);
        QFETCH(std::optional<DownloadSelection>, initial);
        QFETCH(QString, title);
        // The braces fill the state by position, so their order must match the fields; swapped
        // flags would still compile.
        QCOMPARE(saveButtonTitle({busy, downloadFirst, startOnSave, hasOriginal}, initial), title);
    }

    void theFreshBaselineRule_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("fresh");
        // Each of these points the profile at another server, account or folder, where an old
        // baseline would describe other files.
        for (const char *field : {"local folder", "host", "remote folder", "port", "username", "protocol"})
            QTest::newRow(field) << QString::fromLatin1(field) << true;
        // These either leave the two sides as they were or only spell the same value differently.
        // "nothing" matches no branch below and leaves the draft equal to the original.
        for (const char *field : {"name", "exclusions", "switches", "selections", "host with blanks",
                                  "decomposed texts", "local folder through a link", "nothing"})
            QTest::newRow(field) << QString::fromLatin1(field) << false;
    }

    void theFreshBaselineRule()
    {
        QFETCH(QString, change);
        QFETCH(bool, fresh);
        // Only the draft is validated before the comparison, so storedProfile() must already have
        // the form that validation yields, or unchanged fields would look changed.
        const Profile original = storedProfile();
        Profile draft = original;
        if (change == QLatin1String("local folder"))
            draft.localFolder = QFileInfo(m_dir.path()).canonicalFilePath();
        else if (change == QLatin1String("host"))
            draft.host = QStringLiteral("ftp.example.org");
        else if (change == QLatin1String("remote folder"))
            draft.remoteFolder = QStringLiteral("/www");
        else if (change == QLatin1String("port"))
            draft.port = 21;
        else if (change == QLatin1String("username"))
            draft.username = QStringLiteral("cafe");
        else if (change == QLatin1String("protocol"))
            draft.transport = TransferProtocol::ftp;
        else if (change == QLatin1String("name"))
            draft.name = QStringLiteral("Renamed");
        else if (change == QLatin1String("exclusions"))
            draft.exclusions = QStringLiteral("*.log");
        else if (change == QLatin1String("switches")) {
            // Three fields are changed together: none of them, not even the request for a
            // download, may call for a fresh baseline by itself.
            draft.enabled = true;
            draft.needsDownload = true;
            draft.initialDownloadSelection = some();
        } else if (change == QLatin1String("selections"))
            draft.syncSelection = some();
        else if (change == QLatin1String("host with blanks"))
            draft.host = QStringLiteral("  ftp.example.com ");
        else if (change == QLatin1String("decomposed texts")) {
            // An e followed by the combining acute U+0301 looks like U+00E9 but has other code
            // units. Both spellings must count as the same user name and folder.
            draft.username = QStringLiteral("cafe\u0301");
            draft.remoteFolder = QStringLiteral("/www/cafe\u0301");
        } else if (change == QLatin1String("local folder through a link"))
            draft.localFolder = m_dir.path() + QStringLiteral("/link");
        QCOMPARE(needsFreshBaseline(original, draft.validated()), fresh);
        // A new profile always gets one.
        QVERIFY(needsFreshBaseline(std::nullopt, draft.validated()));
    }

    void thePickersStartingSelection()
    {
        constexpr auto sync = PickerMode::syncContents;
        constexpr auto download = PickerMode::initialDownload;
        Profile draft = storedProfile();
        // Copied before the draft gets any selection, so the stored profile stays without one and
        // the later answers can only come from the draft.
        const std::optional<Profile> stored = draft;
        const std::optional<Profile> none;
        // Sync contents without any selection: nothing for a new profile,
        // everything for a stored one.
        QCOMPARE(pickerStartSelection(draft, none, sync), std::optional(DownloadSelection()));
        // A stored profile without a selection has everything in sync, so the picker opens with
        // all of it ticked.
        QCOMPARE(pickerStartSelection(draft, stored, sync), std::optional(DownloadSelection::everything()));
        // The download mode has no such fallback: without a choice it reports that there is none.
        QCOMPARE(pickerStartSelection(draft, stored, download), std::nullopt);
        // The initial download's selection stands in for a missing sync selection.
        draft.initialDownloadSelection = some();
        QCOMPARE(pickerStartSelection(draft, none, sync), std::optional(some()));
        QCOMPARE(pickerStartSelection(draft, stored, download), std::optional(some()));
        // The draft's own sync selection now wins in sync mode, even with nothing ticked, while
        // the download mode goes on using the initial selection.
        draft.syncSelection = nothing();
        QCOMPARE(pickerStartSelection(draft, stored, sync), std::optional(nothing()));
        QCOMPARE(pickerStartSelection(draft, stored, download), std::optional(some()));
    }

    // switchBefore and switchAfter are the download switch around the confirmation, and stored is
    // the sync selection of the saved profile.
    void aConfirmedSelection_data()
    {
        QTest::addColumn<PickerMode>("mode");
        QTest::addColumn<bool>("hasOriginal");
        QTest::addColumn<std::optional<DownloadSelection>>("stored");
        QTest::addColumn<DownloadSelection>("confirmed");
        QTest::addColumn<bool>("switchBefore");
        QTest::addColumn<bool>("switchAfter");
        const std::optional<DownloadSelection> none;
        constexpr auto sync = PickerMode::syncContents;
        constexpr auto download = PickerMode::initialDownload;
        QTest::newRow("download mode keeps the switch off") << download << false << none << some() << false << false;
        // Confirming nothing in download mode does not turn the switch off; only sync mode may
        // move it.
        QTest::newRow("download mode keeps the switch on") << download << true << std::optional(some()) << nothing()
                                                           << true << true;
        // Confirming what is already stored leaves the switch as the user set it, off here and on
        // in the next row.
        QTest::newRow("sync, the stored selection again") << sync << true << std::optional(some()) << some() << false
                                                          << false;
        QTest::newRow("sync, the stored selection, switch on") << sync << true << std::optional(some()) << some()
                                                               << true << true;
        // Another selection can bring in files that are not here yet, so the switch goes on by
        // itself.
        QTest::newRow("sync, another selection") << sync << true << std::optional(some())
                                                 << DownloadSelection::everything() << false << true;
        // With an empty selection there is nothing to fetch, and the switch goes off although it
        // was on.
        QTest::newRow("sync, an empty selection") << sync << true << std::optional(some()) << DownloadSelection()
                                                  << true << false;
        QTest::newRow("sync, new profile") << sync << false << none << some() << false << true;
        // The picker opens such a profile with everything ticked, yet confirming just that still
        // counts as a change from no selection and turns the switch on.
        QTest::newRow("sync, stored without selection") << sync << true << none << DownloadSelection::everything()
                                                        << false << true;
    }

    void aConfirmedSelection()
    {
        QFETCH(PickerMode, mode);
        QFETCH(bool, hasOriginal);
        QFETCH(std::optional<DownloadSelection>, stored);
        QFETCH(DownloadSelection, confirmed);
        QFETCH(bool, switchBefore);
        QFETCH(bool, switchAfter);
        Profile original = storedProfile();
        original.syncSelection = stored;
        Profile draft = original;
        // Starts from a value that most rows do not confirm, so a call that forgot to write the
        // field would be noticed.
        draft.initialDownloadSelection = nothing();
        // An empty optional stands for a new profile; the stored selection then reaches the rule
        // only through the draft.
        const std::optional<Profile> given = hasOriginal ? std::optional(original) : std::nullopt;
        QCOMPARE(applyPickedSelection(draft, given, mode, confirmed, switchBefore), switchAfter);
        // Both selections take the confirmed value in either mode, so a choice made for the
        // download also becomes what is kept in sync.
        QCOMPARE(draft.initialDownloadSelection, std::optional(confirmed));
        QCOMPARE(draft.syncSelection, std::optional(confirmed));
    }

    void theConnectedText()
    {
        // The text is compared whole, with the count put in as a bare number. The end-to-end test
        // relies on the status text beginning with "Connected.", so a new wording affects both.
        QCOMPARE(connectedMessage(1), QStringLiteral("Connected. The remote folder is readable (1 items). Upload "
                                                     "permission is checked when a file uploads."));
    }
};

QTEST_MAIN(EditorRulesTest)
#include "editor_rules_test.moc"
