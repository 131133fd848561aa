// The picker's browser model against the real loopback FTP fixture: every
// test runs inside its own fresh fixture (see CMakeLists.txt) and spins the
// event loop to let the background listings report.

#include "LoopbackProfile.h"
#include "TestSupport.h"
#include "editor/FolderListing.h"
#include "editor/FolderListingTestHook.h"
#include "editor/RemoteBrowserModel.h"
#include "model/Profile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace corvane {
namespace {

using test::environment;

// The fixture's served "/site" folder on the local disk.
QString serverSite()
{
    return environment("FTP_FIXTURE_SITE");
}

// How long spinUntil() waits at most, and the slices it runs the event loop in.
constexpr int spinLimitMs = 12000;
constexpr int spinSliceMs = 30;

// Runs the event loop in slices until condition holds or the limit has
// passed; returns whether it holds.
bool spinUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(spinLimitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, spinSliceMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool listed(const RemoteBrowserModel &model, const QString &path)
{
    return model.children().contains(path);
}

bool settled(const RemoteBrowserModel &model, const QString &path)
{
    return model.children().contains(path) || model.errors().contains(path);
}

QStringList names(const QList<RemoteEntry> &entries)
{
    QStringList result;
    for (const RemoteEntry &entry : entries)
        result << entry.name;
    return result;
}

QStringList rowPaths(const RemoteBrowserModel &model)
{
    QStringList result;
    for (const RemoteBrowserRow &row : model.rows())
        result << row.path + QLatin1Char('@') + QString::number(row.depth);
    return result;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

void makeFolder(const QString &path)
{
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

// How many commands the fixture has received that begin with command,
// from its log ("<- CWD nested folder").
int serverCommands(const QString &command)
{
    QFile log(environment("FTP_FIXTURE_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    const QString received = QStringLiteral("] <- ") + command;
    int count = 0;
    for (const QByteArray &line : log.readAll().split('\n')) {
        if (QString::fromUtf8(line).contains(received))
            ++count;
    }
    return count;
}

class RemoteBrowserModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(serverSite().isEmpty()) << "run under tests/fixture/with_fixture.sh";
        ASSERT_TRUE(m_local.isValid());
    }

    QString local(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_local.path() : m_local.filePath(relative);
    }

    std::unique_ptr<RemoteBrowserModel> browser(bool includeLocal = false, const QString &localFolder = QString())
    {
        return std::make_unique<RemoteBrowserModel>(test::fixtureProfile(QStringLiteral("/site"), localFolder.isEmpty() ? local() : localFolder),
                                                    environment("FTP_FIXTURE_PASSWORD"), includeLocal);
    }

private:
    QTemporaryDir m_local;
};

TEST_F(RemoteBrowserModelTest, ListsLazilyAndKeepsListingsAcrossCollapsing)
{
    auto model = browser();
    EXPECT_TRUE(model->rows().isEmpty());
    EXPECT_EQ(model->expanded(), RemoteBrowserModel::Paths{RelativePath()});
    EXPECT_TRUE(model->loading().empty());

    model->load();
    model->load(); // already under way: no second listing
    EXPECT_EQ(model->loading().size(), 1u);
    ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));
    ASSERT_TRUE(listed(*model, QString()));
    EXPECT_TRUE(model->errors().empty());
    // Folders first, then files, each in file-manager order; the symbolic
    // link is not listed.
    EXPECT_EQ(names(model->children().at(QString())),
              (QStringList{"date-tests", "empty", "nested folder", ".env", "existing.txt"}));
    EXPECT_EQ(serverCommands(QStringLiteral("MLSD")), 1) << "one listing";

    model->toggle(QStringLiteral("nested folder"));
    EXPECT_TRUE(model->loading().contains(QStringLiteral("nested folder")));
    ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));
    EXPECT_EQ(rowPaths(*model), (QStringList{"date-tests@0", "empty@0", "nested folder@0",
                                             QStringLiteral("nested folder/caf\u00e9 #.txt@1"),
                                             "nested folder/keep.txt@1", ".env@0", "existing.txt@0"}));

    // Collapsing hides the rows and keeps the listing; expanding again asks
    // the server nothing.
    const int requests = serverCommands(QStringLiteral("MLSD"));
    model->toggle(QStringLiteral("nested folder"));
    EXPECT_EQ(model->rows().size(), 5);
    model->toggle(QStringLiteral("nested folder"));
    EXPECT_TRUE(model->loading().empty());
    EXPECT_EQ(model->rows().size(), 7);
    EXPECT_EQ(serverCommands(QStringLiteral("MLSD")), requests);

    // An expanded folder that has never been listed shows nothing yet.
    model->toggle(QStringLiteral("empty"));
    ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));
    EXPECT_TRUE(listed(*model, QStringLiteral("empty")));
    EXPECT_TRUE(model->children().at(QStringLiteral("empty")).isEmpty());
}

// Two folders listed side by side, one collapsed before its listing ends;
// every announcement shows a whole state: a folder that has left loading
// already holds its result.
TEST_F(RemoteBrowserModelTest, ListingsRunSideBySideAndAreAppliedWhenCollapsed)
{
    auto model = browser();
    model->load();
    ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));

    const QStringList folders{QStringLiteral("nested folder"), QStringLiteral("date-tests")};
    QSet<QString> started;
    QStringList unsettledAnnouncements;
    QObject::connect(model.get(), &RemoteBrowserModel::loadingChanged, [&] {
        for (const QString &folder : folders) {
            if (model->loading().contains(folder))
                started.insert(folder);
            else if (started.contains(folder) && !settled(*model, folder))
                unsettledAnnouncements << folder;
        }
    });

    model->toggle(folders[0]);
    model->toggle(folders[1]);
    EXPECT_EQ(model->loading(), (RemoteBrowserModel::Paths{folders[0], folders[1]}));
    model->toggle(folders[0]);
    ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));

    EXPECT_TRUE(unsettledAnnouncements.isEmpty()) << unsettledAnnouncements.join(", ").toStdString();
    ASSERT_TRUE(listed(*model, folders[0])) << "applied although collapsed";
    EXPECT_EQ(model->children().at(folders[0]).size(), 2);
    ASSERT_TRUE(listed(*model, folders[1]));
    EXPECT_EQ(model->children().at(folders[1]).size(), 5);
    EXPECT_EQ(model->expanded(), (RemoteBrowserModel::Paths{RelativePath(), folders[1]}));
    // The collapsed folder's entries stay out of the rows.
    for (const RemoteBrowserRow &row : model->rows())
        EXPECT_FALSE(row.path.startsWith(folders[0] + QLatin1Char('/'))) << row.path.toStdString();
    EXPECT_EQ(model->rows().size(), 10);
}

// Cancelled while curl runs, or after the background part has already
// handed its entries over: either way nothing is stored.
class CancelTest : public RemoteBrowserModelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CancelTest, CancelledListingStoresNothing)
{
    const bool letBackgroundFinish = GetParam();
    auto model = browser();
    QList<bool> loadingStates;
    QObject::connect(model.get(), &RemoteBrowserModel::loadingChanged,
                     [&] { loadingStates << !model->loading().empty(); });
    int childrenChanges = 0;
    QObject::connect(model.get(), &RemoteBrowserModel::childrenChanged, [&] { ++childrenChanges; });

    model->load();
    if (letBackgroundFinish) {
        // The main thread does not run its event loop meanwhile, so the
        // finished listing waits there until after the cancel.
        ::sleep(2);
    }
    model->cancel();
    EXPECT_FALSE(model->loading().empty()) << "loading ends only when the listing has ended";
    ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));

    EXPECT_FALSE(listed(*model, QString()));
    EXPECT_FALSE(model->errors().contains(QString()));
    EXPECT_EQ(childrenChanges, 0);
    EXPECT_EQ(loadingStates, (QList<bool>{true, false}));

    // Every listing gets a new handle: the model still works.
    model->load();
    ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));
    EXPECT_TRUE(listed(*model, QString()));
}

INSTANTIATE_TEST_SUITE_P(WhileRunningOrFinished, CancelTest, ::testing::Bool());

// A local-only folder is listed without any server request, so nothing in
// its listing looks at the handle; the cancel still decides, whether the
// listing succeeded or failed (the folder was replaced by a link).
TEST_F(RemoteBrowserModelTest, CancelledLocalOnlyListingStoresNeitherEntriesNorError)
{
    for (const bool replacedByLink : {false, true}) {
        SCOPED_TRACE(replacedByLink ? "replaced by a link" : "a plain folder");
        const QString folder = replacedByLink ? QStringLiteral("linked-later") : QStringLiteral("plain");
        makeFolder(local(folder));
        writeFile(local(folder + QStringLiteral("/inside.txt")), "x");

        auto model = browser(true);
        model->load();
        ASSERT_TRUE(spinUntil([&] { return settled(*model, QString()); }));
        if (replacedByLink) {
            ASSERT_TRUE(QDir(local(folder)).removeRecursively());
            ASSERT_EQ(::symlink(QFile::encodeName(local()).constData(), QFile::encodeName(local(folder)).constData()), 0);
        }

        model->toggle(folder);
        model->cancel();
        ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));
        EXPECT_FALSE(listed(*model, folder));
        EXPECT_FALSE(model->errors().contains(folder));

        // Not cancelled, the same listing stores its outcome.
        model->load(folder);
        ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));
        EXPECT_EQ(listed(*model, folder), !replacedByLink);
        EXPECT_EQ(model->errors().contains(folder), replacedByLink);
    }
}

TEST_F(RemoteBrowserModelTest, ModelGoneBeforeItsListingReturnsDropsTheResult)
{
    auto model = browser();
    model->load();
    model.reset();
    // The listing's hand-over finds no model; nothing may crash.
    QDeadlineTimer deadline(1500);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
    SUCCEED();
}

TEST_F(RemoteBrowserModelTest, FailedRelistingKeepsOldEntriesAndShowsTheError)
{
    auto model = browser();
    model->load();
    model->toggle(QStringLiteral("nested folder"));
    ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));
    ASSERT_TRUE(listed(*model, QStringLiteral("nested folder")));
    ASSERT_EQ(model->rows().size(), 7);
    const QList<RemoteEntry> before = model->children().at(QStringLiteral("nested folder"));
    ASSERT_EQ(before.size(), 2);

    // The folder goes away on the server.
    ASSERT_TRUE(QDir().rename(serverSite() + QStringLiteral("/nested folder"), serverSite() + QStringLiteral("/moved")));
    model->load(QStringLiteral("nested folder"));
    ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));
    ASSERT_TRUE(model->errors().contains(QStringLiteral("nested folder")));
    EXPECT_FALSE(model->errors().at(QStringLiteral("nested folder")).isEmpty());
    EXPECT_EQ(model->children().at(QStringLiteral("nested folder")), before);
    EXPECT_EQ(model->rows().size(), 7) << "the old rows stay visible";

    // Listing again clears the error as it starts, and a good listing
    // replaces the entries.
    ASSERT_TRUE(QDir().rename(serverSite() + QStringLiteral("/moved"), serverSite() + QStringLiteral("/nested folder")));
    writeFile(serverSite() + QStringLiteral("/nested folder/added.txt"), "new");
    model->load(QStringLiteral("nested folder"));
    EXPECT_FALSE(model->errors().contains(QStringLiteral("nested folder")));
    ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));
    EXPECT_FALSE(model->errors().contains(QStringLiteral("nested folder")));
    EXPECT_EQ(names(model->children().at(QStringLiteral("nested folder"))),
              (QStringList{"added.txt", QStringLiteral("caf\u00e9 #.txt"), "keep.txt"}));
}

TEST_F(RemoteBrowserModelTest, SyncContentsMergeLocalOnlyItems)
{
    makeFolder(local("local-only/inner"));
    writeFile(local("local-only/new.txt"), "new local-only content");
    writeFile(local(".hidden-local"), "hidden");
    writeFile(local("existing.txt"), "also on the server");
    makeFolder(local("nested folder"));
    ASSERT_EQ(::symlink("/etc", QFile::encodeName(local("link-only")).constData()), 0);
    ASSERT_EQ(::symlink("/etc/hostname", QFile::encodeName(local("file-link")).constData()), 0);

    auto model = browser(true);
    model->load();
    ASSERT_TRUE(spinUntil([&] { return settled(*model, QString()); }));
    ASSERT_TRUE(listed(*model, QString())) << model->errors().at(QString()).toStdString();
    const QList<RemoteEntry> root = model->children().at(QString());
    EXPECT_EQ(names(root), (QStringList{"date-tests", "empty", "local-only", "nested folder", ".env", ".hidden-local",
                                        "existing.txt"}));
    for (const RemoteEntry &entry : root) {
        const bool localOnly = entry.name == QLatin1String("local-only") || entry.name == QLatin1String(".hidden-local");
        EXPECT_EQ(entry.localOnly, localOnly) << entry.name.toStdString();
        if (localOnly) {
            EXPECT_FALSE(entry.modified.has_value());
        }
    }
    const auto localOnlyFolder = std::find_if(root.begin(), root.end(),
                                              [](const RemoteEntry &e) { return e.name == QLatin1String("local-only"); });
    ASSERT_NE(localOnlyFolder, root.end());
    EXPECT_TRUE(localOnlyFolder->directory);

    // A folder only the local side has is listed from the local folder
    // alone, without asking the server.
    model->toggle(QStringLiteral("local-only"));
    ASSERT_TRUE(spinUntil([&] { return settled(*model, QStringLiteral("local-only")); }));
    ASSERT_TRUE(listed(*model, QStringLiteral("local-only")));
    const QList<RemoteEntry> inside = model->children().at(QStringLiteral("local-only"));
    EXPECT_EQ(names(inside), (QStringList{"inner", "new.txt"}));
    for (const RemoteEntry &entry : inside)
        EXPECT_TRUE(entry.localOnly);
    EXPECT_EQ(serverCommands(QStringLiteral("CWD local-only")), 0);
    EXPECT_GT(serverCommands(QStringLiteral("CWD site")), 0);

    // A folder on both sides is listed from the server and merged.
    writeFile(local("nested folder/draft.txt"), "draft");
    model->toggle(QStringLiteral("nested folder"));
    ASSERT_TRUE(spinUntil([&] { return settled(*model, QStringLiteral("nested folder")); }));
    EXPECT_EQ(names(model->children().at(QStringLiteral("nested folder"))),
              (QStringList{QStringLiteral("caf\u00e9 #.txt"), "draft.txt", "keep.txt"}));
}

TEST_F(RemoteBrowserModelTest, SyncContentsRefuseALocalFolderReplacedByALink)
{
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath("secret.txt"), "outside");
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(local("nested folder")).constData()),
              0);

    auto model = browser(true);
    model->load();
    ASSERT_TRUE(spinUntil([&] { return settled(*model, QString()); }));
    model->toggle(QStringLiteral("nested folder"));
    ASSERT_TRUE(spinUntil([&] { return settled(*model, QStringLiteral("nested folder")); }));
    EXPECT_FALSE(listed(*model, QStringLiteral("nested folder")));
    EXPECT_EQ(model->errors().at(QStringLiteral("nested folder")),
              QStringLiteral("Refusing to follow a local symbolic link: nested folder"));
}

TEST_F(RemoteBrowserModelTest, SyncContentsWithoutALocalFolderShowTheServerAlone)
{
    auto model = browser(true, local("missing"));
    model->load();
    ASSERT_TRUE(spinUntil([&] { return settled(*model, QString()); }));
    EXPECT_TRUE(model->errors().empty());
    EXPECT_EQ(names(model->children().at(QString())),
              (QStringList{"date-tests", "empty", "nested folder", ".env", "existing.txt"}));
}

TEST_F(RemoteBrowserModelTest, SyncContentsWithALocalFolderFailingWhileReadShowTheServerAlone)
{
    // The folder opens, then reading it fails (as on a failing disk or a
    // vanished network share): its descriptor is made to stand for a device
    // that is no folder once it is open.
    makeFolder(local());
    writeFile(local(QStringLiteral("local-only.txt")), "x");
    const testhooks::LocalListingHook hook = [](const QString &, int folderFd) {
        const int device = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup3(device, folderFd, O_CLOEXEC);
        ::close(device);
    };
    testhooks::setLocalListingHook(hook);
    auto model = browser(true);
    model->load();
    const bool settledInTime = spinUntil([&] { return settled(*model, QString()); });
    testhooks::setLocalListingHook(nullptr);
    ASSERT_TRUE(settledInTime);
    EXPECT_TRUE(model->errors().empty());
    EXPECT_EQ(names(model->children().at(QString())),
              (QStringList{"date-tests", "empty", "nested folder", ".env", "existing.txt"}));

    // Read in full, the same folder adds its local-only file.
    auto again = browser(true);
    again->load();
    ASSERT_TRUE(spinUntil([&] { return settled(*again, QString()); }));
    EXPECT_TRUE(names(again->children().at(QString())).contains(QStringLiteral("local-only.txt")));
}

TEST_F(RemoteBrowserModelTest, RowsSortAsTheFileManagerWouldInTheCLocale)
{
    ASSERT_EQ(QLocale().language(), QLocale::C) << "run with LANG=C.UTF-8";
    makeFolder(local("sorting"));
    for (const char *name : {"File10", "file2", "c.txt", "a.txt", "B.txt", "file1"})
        writeFile(local(QStringLiteral("sorting/") + QLatin1String(name)), "x");
    makeFolder(local("sorting/b"));
    makeFolder(local("sorting/A"));
    makeFolder(local("sorting/folder 10"));
    makeFolder(local("sorting/Folder 9"));

    auto model = browser(true);
    model->load();
    ASSERT_TRUE(spinUntil([&] { return settled(*model, QString()); }));
    model->toggle(QStringLiteral("sorting"));
    ASSERT_TRUE(spinUntil([&] { return settled(*model, QStringLiteral("sorting")); }));

    QStringList sorting;
    for (const RemoteBrowserRow &row : model->rows()) {
        if (row.path.startsWith(QLatin1String("sorting/"))) {
            EXPECT_EQ(row.depth, 1);
            sorting << row.entry.name;
        }
    }
    EXPECT_EQ(sorting, (QStringList{"A", "b", "Folder 9", "folder 10", "a.txt", "B.txt", "c.txt", "file1", "file2",
                                    "File10"}));
}

TEST(FolderFirstOrder, FoldersFirstThenNamesAsTheFileManagerSortsThemStably)
{
    ASSERT_EQ(QLocale().language(), QLocale::C) << "run with LANG=C.UTF-8";
    struct Case {
        QList<RemoteEntry> given;
        QStringList sorted;
    };
    auto folder = [](const char *name) { return RemoteEntry{QString::fromUtf8(name), true, std::nullopt, false}; };
    auto file = [](const char *name, bool localOnly = false) {
        return RemoteEntry{QString::fromUtf8(name), false, std::nullopt, localOnly};
    };
    const QList<Case> cases = {
        {{folder("b"), file("c.txt"), folder("A"), file("a.txt")}, {"A", "b", "a.txt", "c.txt"}},
        {{file("File10"), file("file2"), file("file1")}, {"file1", "file2", "File10"}},
        {{file("z9"), file("z10"), file("Z100"), file("z011")}, {"z9", "z10", "z011", "Z100"}},
        // Equal names keep their order: the server entry before the local one.
        {{file("Readme"), file("README", true), file("readme")}, {"Readme", "README", "readme"}},
    };
    for (const Case &c : cases) {
        QList<RemoteEntry> entries = c.given;
        browser::sortFolderFirst(entries);
        EXPECT_EQ(names(entries), c.sorted);
    }
}

TEST_F(RemoteBrowserModelTest, FoldersBelowTheDepthLimitAreNeverListed)
{
    QStringList components;
    for (int i = 0; i < 128; ++i)
        components << QStringLiteral("d");
    const QString tooDeep = components.join(QLatin1Char('/'));
    components.removeLast();
    const QString deepest = components.join(QLatin1Char('/'));

    auto model = browser();
    model->load(tooDeep);
    EXPECT_TRUE(model->loading().empty());
    EXPECT_EQ(model->errors().at(tooDeep), QStringLiteral("Maximum folder depth reached."));
    model->toggle(tooDeep); // expanding it does not list it either
    EXPECT_TRUE(model->loading().empty());

    // One level less is listed (and fails, since the server has no such folder).
    model->load(deepest);
    EXPECT_TRUE(model->loading().contains(deepest));
    ASSERT_TRUE(spinUntil([&] { return model->loading().empty(); }));
    ASSERT_TRUE(model->errors().contains(deepest));
    EXPECT_NE(model->errors().at(deepest), QStringLiteral("Maximum folder depth reached."));
}

} // namespace
} // namespace corvane

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
