#include "model/Profile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace corvane;

namespace {

struct ExclusionCase {
    QString patterns;
    QString path;
    bool excluded;
};

void PrintTo(const ExclusionCase &c, std::ostream *os)
{
    *os << "patterns " << c.patterns.toStdString() << ", path " << c.path.toStdString();
}

class ExclusionTest : public ::testing::TestWithParam<ExclusionCase> {};

TEST_P(ExclusionTest, Excludes)
{
    Profile profile;
    profile.exclusions = GetParam().patterns;
    EXPECT_EQ(profile.excludes(GetParam().path), GetParam().excluded);
}

const QString kDefault = Profile::defaultExclusions();

INSTANTIATE_TEST_SUITE_P(WorkedCases, ExclusionTest, ::testing::Values(
    ExclusionCase{kDefault, "index.html", false},
    ExclusionCase{kDefault, ".git/config", true},
    ExclusionCase{kDefault, "site/.DS_Store", true},
    ExclusionCase{kDefault, ".env.local", true},
    ExclusionCase{kDefault, ".env", true},
    ExclusionCase{kDefault, ".environment", false},
    ExclusionCase{kDefault, "app/node_modules/x/index.js", true},
    ExclusionCase{kDefault, "notes.txt~", true},
    ExclusionCase{kDefault, "css/.site.css.swp", true},
    ExclusionCase{kDefault, "assets/.well-known/file", false},
    ExclusionCase{kDefault, "images/icon.svg", false},
    ExclusionCase{"", "sub/.corvane-part", true},
    ExclusionCase{"", ".corvane-backups/5/index.html", true},
    ExclusionCase{"", "docs/.~lock.report#", true},
    ExclusionCase{"", ".#draft.txt", true},
    ExclusionCase{"*.log", "logs/2024/app.log", true},
    ExclusionCase{"*.log", "old.log/readme.txt", true},
    ExclusionCase{kDefault + "\ncache/*\nprivate", "cache/a", true},
    ExclusionCase{kDefault + "\ncache/*\nprivate", "private/a", true},
    ExclusionCase{kDefault + "\ncache/*\nprivate", "cache", false},
    ExclusionCase{"build/", "build", false},
    ExclusionCase{"build/", "build/app.js", true},
    ExclusionCase{"/cache", "cache/a.bin", true},
    ExclusionCase{"/cache", "lib/cache/a.bin", false},
    ExclusionCase{"docs/*.pdf", "docs/guide.pdf", true},
    ExclusionCase{"docs/*.pdf", "docs/old/guide.pdf", false},
    ExclusionCase{"Thumbs.db", "img/thumbs.db", false},
    ExclusionCase{"  *.tmp\t", "a.tmp", true},
    ExclusionCase{"*", "anything/at/all", true}));

INSTANTIATE_TEST_SUITE_P(EdgeCases, ExclusionTest, ::testing::Values(
    // The root has no components and cannot match a path pattern.
    ExclusionCase{"*\na/*\n*/", "", false},
    ExclusionCase{"\n  \n\t\n", "index.html", false},
    ExclusionCase{"\n  \n\t\n", "a/.corvane-x", true},
    // Every line-break form separates lines.
    ExclusionCase{"*.a\r\n*.b", "x.b", true},
    ExclusionCase{"*.a\r*.b", "x.b", true},
    ExclusionCase{"*.a\u2028*.b", "x.b", true},
    ExclusionCase{"*.a\u0085*.b", "x.b", true},
    ExclusionCase{"*.a\u000B*.b", "x.b", true},
    // No comments: a number sign is matched literally.
    ExclusionCase{"#notes", "#notes", true},
    ExclusionCase{"#notes", "notes", false},
    // A name pattern never sees the whole path; a path pattern never a component.
    ExclusionCase{"a*b", "a/b", false},
    ExclusionCase{"x/y", "a/x/y", false},
    ExclusionCase{"a/b", "a/b", true},
    ExclusionCase{"a/b", "a/b/c", true},
    ExclusionCase{"a/?", "a/bc", false},
    // Wildcards, sets and escapes as fnmatch has them; hidden names get no special care.
    ExclusionCase{"*.sw?", "x.swo", true},
    ExclusionCase{"[ab].txt", "b.txt", true},
    ExclusionCase{"[ab].txt", "c.txt", false},
    ExclusionCase{"\\*.txt", "*.txt", true},
    ExclusionCase{"\\*.txt", "a.txt", false},
    ExclusionCase{"*cache*", "my.cache.d/x", true},
    ExclusionCase{"*", ".hidden", true},
    ExclusionCase{"[unclosed", "[unclosed", true},
    ExclusionCase{"\u00E9t\u00E9", "dir/\u00E9t\u00E9", true},
    // Only the prefixes of a component count.
    ExclusionCase{"", "a.corvane-x", false},
    ExclusionCase{"", "a/b.#c", false},
    // A control character U+0001..U+001F anywhere in a component excludes it.
    ExclusionCase{"", "bad\tname.txt", true},
    ExclusionCase{"", "dir\u0001/file", true},
    ExclusionCase{"", "a/new\nline", true},
    ExclusionCase{"", "a/\u001F", true},
    // So does every other line break the transport refuses in a path.
    ExclusionCase{"", "next\u0085line.txt", true},
    ExclusionCase{"", "dir\u2028/file", true},
    ExclusionCase{"", "a/para\u2029", true},
    ExclusionCase{"", "\u00C2\u00E2\u2027.txt", false},
    ExclusionCase{"", "space name.txt", false},
    ExclusionCase{"", "del\u007Fname", false}));

TEST(ExclusionTest, MatchesByteWiseWhateverTheLocale)
{
    // The application sets the user's locale (a UTF-8 one, usually); the
    // answer must not change with it: "?" is one byte of UTF-8.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_TRUE(std::setlocale(LC_ALL, "C.UTF-8")) << "no C.UTF-8 locale";
    const struct {
        const char *pattern;
        QString path;
        bool excluded;
    } cases[] = {
        {"caf?", QStringLiteral("caf\u00e9"), false},
        {"caf??", QStringLiteral("caf\u00e9"), true},
        {"docs/caf?", QStringLiteral("docs/caf\u00e9"), false},
        {"docs/caf??", QStringLiteral("docs/caf\u00e9"), true},
        {"?", QStringLiteral("\u20ac"), false},
        {"???", QStringLiteral("\u20ac"), true},
    };
    for (const auto &c : cases) {
        Profile profile;
        profile.exclusions = QString::fromUtf8(c.pattern);
        EXPECT_EQ(profile.excludes(c.path), c.excluded) << c.pattern;
    }
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(ExclusionTest, SameAnswerForManyProfilesInTurn)
{
    // Prepared patterns are kept per exclusions text; alternating profiles
    // must not see each other's.
    Profile logs;
    logs.exclusions = QStringLiteral("*.log");
    Profile tmp;
    tmp.exclusions = QStringLiteral("*.tmp");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(logs.excludes(QStringLiteral("a.log")));
        EXPECT_FALSE(tmp.excludes(QStringLiteral("a.log")));
        EXPECT_TRUE(tmp.excludes(QStringLiteral("a.tmp")));
        EXPECT_FALSE(logs.excludes(QStringLiteral("a.tmp")));
    }
}

} // namespace
