/*
 * Checks the equality of two value types, a change found on the server and an entry of a server
 * listing. Each test starts from one sample value, first respells its text in decomposed Unicode
 * and expects equality, then alters one field at a time in a fresh copy and expects inequality. A
 * field left out of a comparison would make one of these cases fail.
 */
#include "transport/RemoteChange.h"
#include "transport/RemoteEntry.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(RemoteChange, EqualWhenAllFourFieldsAreEqualWithPathsAsUnicodeText)
{
    const RemoteChange change{QStringLiteral("caf\u00e9/r\u00e9sum\u00e9.txt"), Fingerprint{5, 1'700'000'000.25, 42},
                              721'692'800.0, false};
    RemoteChange decomposed = change;
    decomposed.path = QStringLiteral("cafe\u0301/re\u0301sume\u0301.txt");
    EXPECT_EQ(change, decomposed) << "canonically equivalent paths are the same path";

    // Edits a copy, so the sample stays as it was and every comparison below differs from it in a
    // single field.
    const auto differing = [&](auto edit) {
        RemoteChange other = change;
        edit(other);
        return other;
    };
    EXPECT_NE(change, differing([](RemoteChange &c) { c.path = QStringLiteral("Caf\u00e9/r\u00e9sum\u00e9.txt"); }));
    EXPECT_NE(change, differing([](RemoteChange &c) { c.local.size = 6; }));
    // Near 1.7 billion, neighbouring doubles lie about 0.00000024 apart, so a millionth is a real
    // change and equality allows no tolerance.
    EXPECT_NE(change, differing([](RemoteChange &c) { c.local.modified += 1e-6; }));
    EXPECT_NE(change, differing([](RemoteChange &c) { c.local.inode = 43; }));
    EXPECT_NE(change, differing([](RemoteChange &c) { c.remoteDate += 0.001; }));
    EXPECT_NE(change, differing([](RemoteChange &c) { c.bothChanged = true; }));
}

TEST(RemoteEntry, EqualWhenAllFourFieldsAreEqualWithNamesAsUnicodeText)
{
    const RemoteEntry entry{QStringLiteral("r\u00e9sum\u00e9.txt"), false, 721'692'800.0, false};
    RemoteEntry decomposed = entry;
    decomposed.name = QStringLiteral("re\u0301sume\u0301.txt");
    EXPECT_EQ(entry, decomposed) << "canonically equivalent names are the same name";

    const auto differing = [&](auto edit) {
        RemoteEntry other = entry;
        edit(other);
        return other;
    };
    EXPECT_NE(entry, differing([](RemoteEntry &e) { e.name = QStringLiteral("R\u00e9sum\u00e9.txt"); }));
    EXPECT_NE(entry, differing([](RemoteEntry &e) { e.directory = true; }));
    // An entry without a date differs from one with a date; the last check covers two entries that
    // both lack one.
    EXPECT_NE(entry, differing([](RemoteEntry &e) { e.modified.reset(); }));
    EXPECT_NE(entry, differing([](RemoteEntry &e) { e.modified = 721'692'801.0; }));
    EXPECT_NE(entry, differing([](RemoteEntry &e) { e.localOnly = true; }));
    EXPECT_EQ(differing([](RemoteEntry &e) { e.modified.reset(); }),
              differing([](RemoteEntry &e) { e.modified.reset(); }))
        << "two absent dates are equal";
}
