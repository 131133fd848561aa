/*
 * Pins down how a selection of true and false rules on relative paths answers for each path, and
 * how a profile uses it. Most tests build a selection directly from rules; the worked cases
 * instead reach one through set() and compare the rules left behind. They then ask includes() for
 * the path itself, mark() for the state of a whole subtree, and shouldVisit() for whether a walk
 * must enter a folder. The last test swaps the selections inside a Profile.
 */
#include "model/DownloadSelection.h"
#include "model/Errors.h"
#include "model/Profile.h"
#include "TestSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace corvane {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DownloadSelection; in the unnamed namespace below, failures would not print the rules.
void PrintTo(const DownloadSelection &selection, std::ostream *os)
{
    *os << "{";
    for (const auto &[key, value] : selection.rules())
        *os << " \"" << key.text().toStdString() << "\" = " << (value ? "true" : "false");
    *os << " }";
}
} // namespace corvane

using namespace corvane;
using Mark = DownloadSelection::Mark;

namespace {

DownloadSelection rules(std::initializer_list<std::pair<const RelativePath, bool>> list)
{
    return DownloadSelection(PathMap<bool>(list));
}

// One scenario: the operations run in order on a copy of before, the rules must then equal after,
// and the two last lists are queries on that result.
struct SetCase {
    const char *what;
    DownloadSelection before;
    std::vector<std::pair<QString, bool>> operations;
    DownloadSelection after;
    std::vector<std::pair<QString, bool>> included;
    std::vector<std::pair<QString, Mark>> marks;
};

TEST(DownloadSelectionTest, WorkedCases)
{
    // In the second case images/private/secret.txt is false because its nearest rule,
    // images/private, outweighs images. The folder images-old has no rule, as sharing leading
    // letters does not make it part of images. The mark of images is partial because a false rule
    // lies below a true one.
    const std::vector<SetCase> cases = {
        {"tick the root", {}, {{"", true}}, rules({{"", true}}), {{"", true}, {"a/b", true}}, {{"", Mark::all}}},
        {"folder and an exception",
         {},
         {{"images", true}, {"images/private", false}},
         rules({{"images", true}, {"images/private", false}}),
         {{"images/logo.svg", true}, {"images/private/secret.txt", false}, {"images-old/logo.svg", false}},
         {{"images", Mark::partial}, {"images/private", Mark::none}, {"", Mark::partial}}},
        {"exception inside an exception",
         rules({{"images", true}, {"images/private", false}}),
         {{"images/private/public", true}},
         rules({{"images", true}, {"images/private", false}, {"images/private/public", true}}),
         {{"images/private/public/icon.svg", true}, {"images/private/x", false}},
         {{"images", Mark::partial}, {"images/private", Mark::partial}, {"images/private/public", Mark::all}}},
        {"unticking a folder clears below it",
         rules({{"images", true}, {"images/private", false}, {"images/private/public", true}}),
         {{"images", false}},
         {},
         {{"images/logo.svg", false}},
         {{"images", Mark::none}, {"", Mark::none}}},
        {"one nested file",
         {},
         {{"nested/file.txt", true}},
         rules({{"nested/file.txt", true}}),
         {{"nested", false}, {"nested/file.txt", true}, {"nested/other.txt", false}},
         {{"nested", Mark::partial}, {"nested/file.txt", Mark::all}}},
        {"everything but one file",
         rules({{"", true}}),
         {{"skip.txt", false}},
         rules({{"", true}, {"skip.txt", false}}),
         {{"another.txt", true}, {"skip.txt", false}},
         {{"", Mark::partial}, {"skip.txt", Mark::none}}},
        {"a rule that repeats the root goes",
         rules({{"", true}, {"skip.txt", false}}),
         {{"skip.txt", true}},
         rules({{"", true}}),
         {{"skip.txt", true}},
         {{"", Mark::all}}},
        {"unticking the root clears all",
         rules({{"", true}, {"skip.txt", false}}),
         {{"", false}},
         {},
         {{"skip.txt", false}, {"", false}},
         {{"", Mark::none}}},
        {"setting the value a folder already has only clears below",
         rules({{"", true}, {"x/y", false}}),
         {{"x", true}},
         rules({{"", true}}),
         {{"x/y/z", true}},
         {{"x", Mark::all}}},
    };
    for (const SetCase &c : cases) {
        DownloadSelection selection = c.before;
        for (const auto &[path, selected] : c.operations)
            selection.set(path, selected);
        // Equality is on the rules, not on what they choose, so a redundant rule left behind by
        // set() fails here even if each query below would pass.
        EXPECT_EQ(selection, c.after) << c.what;
        for (const auto &[path, included] : c.included)
            EXPECT_EQ(selection.includes(path), included) << c.what << ": " << path.toStdString();
        for (const auto &[path, mark] : c.marks)
            EXPECT_EQ(selection.mark(path), mark) << c.what << ": " << path.toStdString();
    }
}

// With no rules at all the root counts as not chosen, so even the empty path is neither included
// nor visited.
TEST(DownloadSelectionTest, EmptySelectionChoosesNothing)
{
    const DownloadSelection empty;
    EXPECT_FALSE(empty.hasSelection());
    for (const char *path : {"", "a", "a/b"}) {
        EXPECT_FALSE(empty.includes(path)) << path;
        EXPECT_FALSE(empty.shouldVisit(path)) << path;
        EXPECT_EQ(empty.mark(path), Mark::none) << path;
    }
    EXPECT_EQ(empty.summary(), QStringLiteral("Custom file and folder selection"));
}

TEST(DownloadSelectionTest, EverythingChoosesEverything)
{
    const DownloadSelection &all = DownloadSelection::everything();
    EXPECT_EQ(all, rules({{"", true}}));
    EXPECT_EQ(all.summary(), QStringLiteral("All non-excluded files and folders"));
    for (const char *path : {"", "a", "a/b/c.txt"}) {
        EXPECT_TRUE(all.includes(path)) << path;
        EXPECT_TRUE(all.shouldVisit(path)) << path;
        EXPECT_EQ(all.mark(path), Mark::all) << path;
    }
    // Both have a rule set other than the single true root rule, so both get the custom text, even
    // though the first still chooses everything.
    EXPECT_EQ(rules({{"", true}, {"a", true}}).summary(), QStringLiteral("Custom file and folder selection"));
    EXPECT_EQ(rules({{"", false}}).summary(), QStringLiteral("Custom file and folder selection"));
}

TEST(DownloadSelectionTest, EverythingIsBuiltOnceUnderConcurrentFirstUse)
{
    // The vector has its full size before any thread starts, so each thread writes its own slot
    // without a lock and no slot moves. The slots are read only after every join.
    std::vector<const DownloadSelection *> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &DownloadSelection::everything(); });
    for (std::thread &t : threads)
        t.join();
    // Addresses are compared, not values: equal copies built by different threads would fail.
    for (const DownloadSelection *s : seen)
        EXPECT_EQ(s, seen.front());
}

TEST(DownloadSelectionTest, RootRuleFalseWithOneFolderTrue)
{
    const DownloadSelection s = rules({{"", false}, {"a", true}});
    EXPECT_TRUE(s.hasSelection());
    EXPECT_TRUE(s.includes("a/b"));
    EXPECT_FALSE(s.includes("b"));
    // The root must be entered although its own rule is false, because the true rule for a can
    // only be reached through it.
    EXPECT_TRUE(s.shouldVisit(""));
    EXPECT_EQ(s.mark(""), Mark::partial);
}

TEST(DownloadSelectionTest, RulesApplyToWholeComponents)
{
    // The first argument is the folder and the second the path tested against it. A path contains
    // itself, the empty path contains everything, and a match must end at a slash or at the end of
    // the path, so ab does not contain ab2/x.
    EXPECT_TRUE(DownloadSelection::contains("", "x/y"));
    EXPECT_TRUE(DownloadSelection::contains("a", "a"));
    EXPECT_TRUE(DownloadSelection::contains("a", "a/b/c"));
    EXPECT_FALSE(DownloadSelection::contains("ab", "abc"));
    EXPECT_FALSE(DownloadSelection::contains("ab", "ab2/x"));
    EXPECT_FALSE(DownloadSelection::contains("a/b", "a"));
    // Canonically equivalent spellings are the same path.
    EXPECT_TRUE(DownloadSelection::contains(QStringLiteral("caf\u00E9"), QStringLiteral("cafe\u0301/menu.html")));

    const DownloadSelection s = rules({{"ab", true}});
    EXPECT_FALSE(s.includes("abc"));
    EXPECT_FALSE(s.includes("ab2/x"));
    EXPECT_FALSE(s.shouldVisit("a"));
    // The rule is spelled with a combining accent and the query with the single character, the
    // reverse of the contains() check above.
    EXPECT_TRUE(rules({{QStringLiteral("cafe\u0301"), true}}).includes(QStringLiteral("caf\u00E9/x")));
}

TEST(DownloadSelectionTest, VisitingFoldersWithoutOwnRule)
{
    // The rule a! is there for ordering: '!' (0x21) sorts before '/' (0x2F), so in plain text
    // order it falls between a and a/b/c. A search for rules below a that looked only at the next
    // key would miss a/b/c.
    const DownloadSelection s = rules({{"a/b/c", true}, {"x/y", false}, {"a!", true}});
    EXPECT_FALSE(s.includes("a"));
    EXPECT_TRUE(s.shouldVisit("a"));
    EXPECT_TRUE(s.shouldVisit("a/b"));
    EXPECT_FALSE(s.shouldVisit("a/b2"));
    EXPECT_FALSE(s.shouldVisit("x")) << "a false rule below does not call for a visit";
    EXPECT_FALSE(s.shouldVisit("b"));
    EXPECT_EQ(s.mark("x"), Mark::none);
    EXPECT_EQ(s.mark("a"), Mark::partial);
}

TEST(DownloadSelectionTest, JsonRoundTrip)
{
    const DownloadSelection s = rules({{"", true}, {"cache", false}});
    const QJsonObject json = s.toJson();
    EXPECT_EQ(json.keys(), QStringList{"rules"});
    const QJsonObject inner = json.value("rules").toObject();
    EXPECT_EQ(inner.size(), 2);
    EXPECT_EQ(inner.value(""), QJsonValue(true));
    EXPECT_EQ(inner.value("cache"), QJsonValue(false));
    EXPECT_EQ(DownloadSelection::fromJson(json, QString()), s);

    // An empty selection still writes its rules key, which reading requires: the input below
    // without that key is refused.
    EXPECT_EQ(QJsonDocument(DownloadSelection().toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"rules":{}})"));
    EXPECT_EQ(DownloadSelection::fromJson(DownloadSelection().toJson(), QString()), DownloadSelection());

    try {
        // The key is rule instead of rules, and the second argument comes back in the message as
        // the place of the error. Reaching the next line means nothing was thrown; an exception of
        // another type escapes the catch and fails the test as well.
        DownloadSelection::fromJson(QJsonObject{{"rule", QJsonObject()}}, QStringLiteral("sel"));
        ADD_FAILURE() << "no error";
    } catch (const SystemError &error) {
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Missing key \"rules\" in sel"));
    }
}

// Goes through the three states in order on one profile: no selection, where everything is in
// sync; only the initial one, which then decides; and both, where syncSelection decides.
TEST(DownloadSelectionTest, ProfileFollowsTheSelectionInEffect)
{
    Profile p;
    for (const char *path : {"", "a", "a/b"}) {
        EXPECT_TRUE(p.includesInSync(path));
        EXPECT_TRUE(p.visitsForSync(path));
    }
    EXPECT_FALSE(p.effectiveSyncSelection().has_value());

    p.initialDownloadSelection = rules({{"site", true}});
    EXPECT_EQ(p.effectiveSyncSelection(), p.initialDownloadSelection);
    EXPECT_TRUE(p.includesInSync("site/a.html"));
    EXPECT_FALSE(p.includesInSync("other/b.html"));
    EXPECT_FALSE(p.visitsForSync("other"));

    // The sync selection replaces the initial one and is not merged with it: site/a.html was
    // included a moment ago and now is not, though the initial selection is still set.
    p.syncSelection = rules({{"other", true}});
    EXPECT_EQ(p.effectiveSyncSelection(), p.syncSelection);
    EXPECT_FALSE(p.includesInSync("site/a.html"));
    EXPECT_TRUE(p.includesInSync("other/b.html"));
    EXPECT_TRUE(p.visitsForSync("other"));
    EXPECT_FALSE(p.visitsForSync("site"));
}

} // namespace
