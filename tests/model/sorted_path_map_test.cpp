// The sorted table behind baselines and server dates: the order and the
// choice among equal paths of a PathMap filled the same way, and copies that
// share their entries until one of them changes.

#include "model/SortedPathMap.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

using namespace corvane;

namespace {

using Table = SortedPathMap<int>;

QStringList texts(const Table &table)
{
    QStringList result;
    for (const auto &[path, value] : table)
        result.append(path.text() + QLatin1Char('=') + QString::number(value));
    return result;
}

QStringList texts(const PathMap<int> &map)
{
    QStringList result;
    for (const auto &[path, value] : map)
        result.append(path.text() + QLatin1Char('=') + QString::number(value));
    return result;
}

} // namespace

// Whatever the order entries arrive in, the table holds what a PathMap given
// the same entries through insert_or_assign holds, in the same order.
TEST(SortedPathMap, MatchesAPathMapFilledWithTheSameEntries)
{
    const QString nfc = QStringLiteral("caf\u00e9");
    const QString nfd = QStringLiteral("cafe\u0301");
    std::vector<Table::value_type> entries = {
        {"b", 1}, {"a/b", 2}, {"a-b", 3}, {nfd, 4}, {"a", 5}, {QStringLiteral("\U0001F600"), 6},
        {QStringLiteral("\uFB01"), 7}, {nfc, 8}, {"b", 9}, {QString(), 10}, {"a/b/c", 11},
    };
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(entries.begin(), entries.end(), random);
        PathMap<int> expected;
        for (const auto &[path, value] : entries)
            expected.insert_or_assign(path, value);
        const Table table = Table::fromEntries(entries);
        EXPECT_EQ(texts(table), texts(expected));
        // The spelling kept is that of the last entry given, as with insert_or_assign.
        EXPECT_EQ(table.at(nfc), expected.at(nfc));

        Table grown;
        for (const auto &[path, value] : entries)
            grown.insert_or_assign(path, value);
        EXPECT_EQ(texts(grown), texts(expected));
        EXPECT_EQ(grown, table);
    }
}

TEST(SortedPathMap, LooksUpAddsAndRemovesByCanonicalPath)
{
    Table table{{"a", 1}, {"c", 3}};
    EXPECT_TRUE(table.emplace("b", 2).second);
    EXPECT_FALSE(table.emplace(QStringLiteral("b"), 20).second);
    table[QStringLiteral("d")] = 4;
    table.insert_or_assign(QStringLiteral("a"), 10);
    EXPECT_EQ(texts(table), (QStringList{"a=10", "b=2", "c=3", "d=4"}));
    EXPECT_EQ(table.count(QStringLiteral("cafe\u0301")), 0u);
    table.emplace(QStringLiteral("cafe\u0301"), 5);
    EXPECT_EQ(table.at(QStringLiteral("caf\u00e9")), 5);
    EXPECT_THROW(table.at(QStringLiteral("z")), std::out_of_range);

    EXPECT_EQ(table.erase(QStringLiteral("caf\u00e9")), 1u);
    EXPECT_EQ(table.erase(QStringLiteral("z")), 0u);
    int calls = 0;
    EXPECT_EQ(table.erase_if([&](const Table::value_type &entry) {
        ++calls;
        return entry.second % 2 == 0;
    }),
              3u);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(texts(table), (QStringList{"c=3"}));

    table.insertOrAssign({{"e", 5}, {"c", 30}, {"a", 1}, {"e", 50}});
    EXPECT_EQ(texts(table), (QStringList{"a=1", "c=30", "e=50"}));
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.begin(), table.end());
    EXPECT_EQ(table.find(QStringLiteral("a")), table.end());
}

// A copy shares the entries: changing either one, in any way, leaves the other as it was.
TEST(SortedPathMap, CopiesAreIndependentValues)
{
    const Table original{{"a", 1}, {"b", 2}, {"c", 3}};
    const QStringList before = texts(original);
    const std::function<void(Table &)> changes[] = {
        [](Table &t) { t[QStringLiteral("a")] = 9; },
        [](Table &t) { t.begin()->second = 9; },
        [](Table &t) { t.find(QStringLiteral("b"))->second = 9; },
        [](Table &t) { t.emplace(QStringLiteral("d"), 4); },
        [](Table &t) { t.erase(QStringLiteral("b")); },
        [](Table &t) { t.erase_if([](const Table::value_type &) { return true; }); },
        [](Table &t) { t.insertOrAssign({{"a", 9}}); },
        [](Table &t) { t.clear(); },
    };
    for (const auto &change : changes) {
        Table copy = original;
        EXPECT_EQ(copy, original);
        change(copy);
        EXPECT_NE(copy, original);
        EXPECT_EQ(texts(original), before);
    }
}
