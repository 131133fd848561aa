/*
 * Checks the texts of a SyncError: the plain message for people, and a debug form that wraps it in
 * message("...") with escapes.
 */
#include "model/Errors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(SyncErrorTest, DescriptionIsTheMessageAlone)
{
    const auto error = SyncError::message(QStringLiteral("Choose an existing local folder."));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Choose an existing local folder."));
    EXPECT_STREQ(error.what(), "Choose an existing local folder.");
}

TEST(SyncErrorTest, DebugDescriptionQuotesTheMessage)
{
    // The real line break must come out as a backslash and an n.
    const auto error = SyncError::message(QStringLiteral("a \"b\" \\ c\nd"));
    EXPECT_EQ(error.debugDescription(), QStringLiteral("message(\"a \\\"b\\\" \\\\ c\\nd\")"));
}
