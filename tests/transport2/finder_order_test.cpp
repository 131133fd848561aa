// The file manager's order of names, which review lists and the picker use,
// in the C locale that services and test machines often run with.

#include "TestSupport.h"
#include "transport/FinderOrder.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

using namespace corvane;

namespace {

QStringList sorted(QStringList names)
{
    FinderOrder::sort(names, [](const QString &name) { return QStringView(name); });
    return names;
}

} // namespace

TEST(FinderOrder, CaseInsensitiveWithNumbersByValueInTheCLocale)
{
    // The test runs with LANG=C.UTF-8: the case Qt collates by code point.
    ASSERT_EQ(QLocale().language(), QLocale::C);

    const struct {
        QStringList input;
        QStringList expected;
    } cases[] = {
        {{"File10.txt", "file2.txt", "file1.txt"}, {"file1.txt", "file2.txt", "File10.txt"}},
        {{"Zeta", "alpha", "Beta"}, {"alpha", "Beta", "Zeta"}},
        {{"a10", "A9", "a100"}, {"A9", "a10", "a100"}},
        {{"docs/page10.html", "Docs/page9.html"}, {"Docs/page9.html", "docs/page10.html"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sorted(c.input), c.expected);
}

TEST(FinderOrder, NamesDifferingOnlyInCaseKeepTheirOrder)
{
    const QStringList found{"README", "readme", "Readme"};
    EXPECT_EQ(sorted(found), found);
    const QStringList reversed{"Readme", "readme", "README"};
    EXPECT_EQ(sorted(reversed), reversed);
    EXPECT_EQ(sorted({"b", "README", "a", "readme"}), (QStringList{"a", "b", "README", "readme"}));
}
