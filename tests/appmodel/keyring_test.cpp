// The model's keyring writes, against a real Secret Service in a private
// session (run under with_keyring.sh).

#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "engine/AppModel.h"
#include "model/Errors.h"
#include "model/PasswordStore.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

TEST(AppModelKeyring, PasswordIsWrittenOnlyWhenItChanges)
{
    ModelFolder folder;
    const Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    AppModel model(false, folder.store());

    model.save(profile, QStringLiteral("first"), Baseline());
    EXPECT_EQ(PasswordStore::read(profile.id), QStringLiteral("first"));

    // Changed behind the model's back: an unchanged save leaves it alone.
    PasswordStore::save(QStringLiteral("elsewhere"), profile.id);
    model.save(profile, QStringLiteral("first"));
    EXPECT_EQ(PasswordStore::read(profile.id), QStringLiteral("elsewhere"));

    model.save(profile, QStringLiteral("second"));
    EXPECT_EQ(PasswordStore::read(profile.id), QStringLiteral("second"));
    EXPECT_EQ(model.password(profile.id), QStringLiteral("second"));

    model.remove(profile.id);
    EXPECT_FALSE(inKeyring(profile.id));
    EXPECT_TRUE(model.profiles().isEmpty());
}

TEST(AppModelKeyring, PasswordIsReadOnceAndThenKept)
{
    ModelFolder folder;
    const Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    PasswordStore::save(QStringLiteral("stored"), profile.id);
    AppModel model(false, folder.store());

    EXPECT_EQ(model.password(profile.id), QStringLiteral("stored"));
    PasswordStore::remove(profile.id);
    EXPECT_EQ(model.password(profile.id), QStringLiteral("stored"));
}

TEST(AppModelKeyring, ModelWithoutStoreWritesNoPassword)
{
    ModelFolder folder;
    writeFile(folder.stateFile(), QByteArrayLiteral("not a saved state"));
    const Profile profile = offlineProfile(folder.localFolder(QStringLiteral("site")));
    AppModel model(false, folder.store());
    ASSERT_TRUE(model.alert());

    try {
        model.save(profile, QStringLiteral("orphan"), Baseline());
        ADD_FAILURE() << "a model without a store saved a profile";
    } catch (const SyncError &error) {
        EXPECT_EQ(error.text(),
                  QStringLiteral("Profile storage is unavailable. Restart the app after correcting the startup error."));
    }
    EXPECT_FALSE(inKeyring(profile.id));
}

TEST(AppModelKeyring, DemoModelNeverWritesOrClearsTheKeyring)
{
    ModelFolder folder;
    AppModel model(true);
    Profile sample = model.profiles().first();
    sample.localFolder = folder.localFolder(QStringLiteral("demo"));
    model.save(sample, QStringLiteral("demo"), Baseline());
    EXPECT_FALSE(inKeyring(sample.id));
    EXPECT_EQ(model.password(sample.id), QStringLiteral("demo"));

    PasswordStore::save(QStringLiteral("kept"), sample.id);
    model.remove(sample.id);
    EXPECT_EQ(PasswordStore::read(sample.id), QStringLiteral("kept"));
    EXPECT_TRUE(model.profiles().isEmpty());
    EXPECT_FALSE(model.selection());
}

} // namespace
