#include "model/Errors.h"
#include "model/PasswordStore.h"
#include "model/Profile.h"
#include "TestSupport.h"

#include <libsecret/secret.h>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace corvane;

namespace {

// The text of the SyncError that f raises, or "" when it raises none.
template <typename F>
QString failureOf(F f)
{
    try {
        f();
    } catch (const SyncError &error) {
        return error.localizedDescription();
    }
    return QString();
}

struct Item {
    QString label;
    QString account;
};

// The keyring's items under the store's service for one profile, found with
// libsecret directly and handed to use while they are held.
void withStoredItems(const QUuid &profile, const std::function<void(GList *items)> &use)
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
        ADD_FAILURE() << "no Secret Service: " << (error ? error->message : "?");
        g_clear_error(&error);
        return;
    }
    const QByteArray serviceName = PasswordStore::service().toUtf8();
    const QByteArray account = uuidText(profile).toUtf8();
    GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char *>("service"), const_cast<char *>(serviceName.constData()));
    g_hash_table_insert(attributes, const_cast<char *>("account"), const_cast<char *>(account.constData()));
    GList *found = secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        ADD_FAILURE() << error->message;
        g_clear_error(&error);
    }
    use(found);
    g_list_free_full(found, g_object_unref);
    g_object_unref(service);
}

QList<Item> storedItems(const QUuid &profile)
{
    QList<Item> items;
    withStoredItems(profile, [&](GList *found) {
        for (GList *node = found; node; node = node->next) {
            auto *item = static_cast<SecretItem *>(node->data);
            gchar *label = secret_item_get_label(item);
            GHashTable *itemAttributes = secret_item_get_attributes(item);
            items.append({QString::fromUtf8(label),
                          QString::fromUtf8(static_cast<const char *>(g_hash_table_lookup(itemAttributes, "account")))});
            g_hash_table_unref(itemAttributes);
            g_free(label);
        }
    });
    return items;
}

// Gives the profile's one item another label, as a keyring manager does.
bool relabel(const QUuid &profile, const char *label)
{
    bool relabelled = false;
    withStoredItems(profile, [&](GList *found) {
        GError *error = nullptr;
        relabelled = found && !found->next
            && secret_item_set_label_sync(static_cast<SecretItem *>(found->data), label, nullptr, &error);
        g_clear_error(&error);
    });
    return relabelled;
}

class PasswordStoreTest : public ::testing::Test {
protected:
    ~PasswordStoreTest() override
    {
        try {
            PasswordStore::remove(profile);
        } catch (const SyncError &) {
        }
    }
    const QUuid profile = QUuid::createUuid();
};

TEST_F(PasswordStoreTest, SaveReadAndReplaceKeepOneLabelledItem)
{
    PasswordStore::save(QStringLiteral("first secret"), profile);
    EXPECT_EQ(PasswordStore::read(profile), QStringLiteral("first secret"));

    PasswordStore::save(QStringLiteral("second"), profile);
    EXPECT_EQ(PasswordStore::read(profile), QStringLiteral("second"));

    const QList<Item> items = storedItems(profile);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].label, QStringLiteral("Corvane FTP password"));
    EXPECT_EQ(items[0].account, uuidText(profile));
    EXPECT_EQ(items[0].account, items[0].account.toUpper());
}

TEST_F(PasswordStoreTest, ReplacingThePasswordKeepsTheItemsLabel)
{
    // The label is given when the item is first added; a later save changes
    // the value only, so a label the user gave the item stays.
    PasswordStore::save(QStringLiteral("first"), profile);
    ASSERT_TRUE(relabel(profile, "My renamed item"));
    PasswordStore::save(QStringLiteral("second"), profile);
    EXPECT_EQ(PasswordStore::read(profile), QStringLiteral("second"));
    const QList<Item> items = storedItems(profile);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].label, QStringLiteral("My renamed item"));
}

TEST_F(PasswordStoreTest, ProfilesHaveTheirOwnPasswords)
{
    const QUuid other = QUuid::createUuid();
    PasswordStore::save(QStringLiteral("mine"), profile);
    PasswordStore::save(QStringLiteral("theirs"), other);
    EXPECT_EQ(PasswordStore::read(profile), QStringLiteral("mine"));
    PasswordStore::remove(other);
    EXPECT_EQ(PasswordStore::read(profile), QStringLiteral("mine"));
}

TEST_F(PasswordStoreTest, EveryTextComesBackExactly)
{
    const QList<QString> passwords = {
        QString(),
        QStringLiteral("p\u00E4ssw\u00F6rd \u2713 \u65E5\u672C \U0001F511"),
        QStringLiteral("  spaces and\ttabs  "),
        QStringLiteral("line\nbreak"),
        QString::fromUtf16(u"nul\0inside", 10),
        QStringLiteral("\uFEFFleading byte-order mark"),
    };
    for (const QString &password : passwords) {
        PasswordStore::save(password, profile);
        EXPECT_EQ(PasswordStore::read(profile), password) << password.toStdString();
    }
}

TEST_F(PasswordStoreTest, RemoveTwiceThenReadFails)
{
    PasswordStore::save(QStringLiteral("secret"), profile);
    EXPECT_NO_THROW(PasswordStore::remove(profile));
    EXPECT_NO_THROW(PasswordStore::remove(profile));
    EXPECT_TRUE(storedItems(profile).isEmpty());
    EXPECT_TRUE(failureOf([&] { PasswordStore::read(profile); }).startsWith(QLatin1String("Keyring: ")));
}

TEST_F(PasswordStoreTest, ReadingAMissingItemFails)
{
    const QString message = failureOf([&] { PasswordStore::read(profile); });
    EXPECT_EQ(message, QStringLiteral("Keyring: The specified item could not be found in the keyring."));
}

const QString noService = QStringLiteral(
    "Keyring: No keyring service is running on this desktop; a Secret Service such as GNOME Keyring or KWallet "
    "must be running and unlocked.");

// Runs as its own test entries where no Secret Service can be reached: with
// DBUS_SESSION_BUS_ADDRESS pointing to a socket that does not exist, and on
// a private session bus on which no Secret Service runs or can be started.
TEST(PasswordStoreWithoutServiceTest, EveryOperationSaysThatNoKeyringServiceRuns)
{
    if (qEnvironmentVariable("CORVANE_NO_SECRET_SERVICE") != QLatin1String("1"))
        GTEST_SKIP() << "needs CORVANE_NO_SECRET_SERVICE=1 and a session bus without a Secret Service";
    const QUuid profile = QUuid::createUuid();
    const QList<QString> messages = {
        failureOf([&] { PasswordStore::save(QStringLiteral("secret"), profile); }),
        failureOf([&] { PasswordStore::read(profile); }),
        failureOf([&] { PasswordStore::remove(profile); }),
    };
    for (const QString &message : messages)
        EXPECT_EQ(message, noService);
}

// The profile's items as they are, locked or not, without unlocking.
int lockedItemCount(const QUuid &profile)
{
    int locked = 0;
    withStoredItems(profile, [&](GList *found) {
        for (GList *node = found; node; node = node->next)
            locked += secret_item_get_locked(static_cast<SecretItem *>(node->data)) ? 1 : 0;
    });
    return locked;
}

// Locks the default collection, as the desktop does on a screen lock or
// when the user locks the keyring.
bool lockDefaultCollection()
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    SecretCollection *collection = service ? secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                              SECRET_COLLECTION_NONE, nullptr, &error)
                                           : nullptr;
    gint locked = 0;
    if (collection) {
        GList *objects = g_list_append(nullptr, collection);
        locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
        g_list_free(objects);
    }
    if (error)
        ADD_FAILURE() << error->message;
    g_clear_error(&error);
    if (collection)
        g_object_unref(collection);
    if (service)
        g_object_unref(service);
    return locked == 1;
}

// Runs as its own test entry, in a private keyring that it locks. No prompt
// can be shown there (no display): the keyring answers the unlock request
// as a dismissed prompt, as it does when the user dismisses one.
TEST(PasswordStoreLockedKeyringTest, ALockedKeyringIsNeitherAMissingItemNorAMissingService)
{
    if (qEnvironmentVariable("CORVANE_LOCKED_KEYRING") != QLatin1String("1"))
        GTEST_SKIP() << "needs CORVANE_LOCKED_KEYRING=1 and a private keyring of its own";
    const QUuid stored = QUuid::createUuid();
    const QUuid absent = QUuid::createUuid();
    PasswordStore::save(QStringLiteral("secret"), stored);
    ASSERT_TRUE(lockDefaultCollection());
    ASSERT_EQ(lockedItemCount(stored), 1);

    const QString locked = QStringLiteral(
        "Keyring: The keyring is locked, and the prompt to unlock it was dismissed or could not be shown; "
        "unlock the keyring and try again.");
    const struct {
        const char *operation;
        std::function<void()> call;
    } cases[] = {
        {"read a stored password", [&] { PasswordStore::read(stored); }},
        {"replace a stored password", [&] { PasswordStore::save(QStringLiteral("new"), stored); }},
        {"store a new password", [&] { PasswordStore::save(QStringLiteral("new"), absent); }},
        {"remove a stored password", [&] { PasswordStore::remove(stored); }},
    };
    for (const auto &operation : cases)
        EXPECT_EQ(failureOf(operation.call), locked) << operation.operation;
    // The stored item is still there, locked; nothing was added.
    EXPECT_EQ(lockedItemCount(stored), 1);
    EXPECT_TRUE(storedItems(absent).isEmpty());

    // What is not stored is still "not found", locked or not, and removing
    // it still succeeds.
    EXPECT_EQ(failureOf([&] { PasswordStore::read(absent); }),
              QStringLiteral("Keyring: The specified item could not be found in the keyring."));
    EXPECT_EQ(failureOf([&] { PasswordStore::remove(absent); }), QString());
}

} // namespace
