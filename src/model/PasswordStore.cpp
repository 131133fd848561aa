#include "model/PasswordStore.h"

#include "model/Errors.h"
#include "model/PasswordStoreTestHook.h"
#include "model/Profile.h"

#include <QStringDecoder>

#include <libsecret/secret.h>

#include <atomic>
#include <memory>

namespace corvane {
namespace {

std::atomic<testhooks::PasswordStoreHook> storeHook{nullptr};

const SecretSchema *schema()
{
    static const SecretSchema value = {
        "app.corvane.Corvane.Password",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &value;
}

struct ErrorDeleter {
    void operator()(GError *error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

struct ValueDeleter {
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;

template <typename Object>
struct ObjectDeleter {
    void operator()(Object *object) const { g_object_unref(object); }
};
template <typename Object>
using ObjectPtr = std::unique_ptr<Object, ObjectDeleter<Object>>;

struct TableDeleter {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
using TablePtr = std::unique_ptr<GHashTable, TableDeleter>;

// A list of objects, each holding a reference.
struct ListDeleter {
    void operator()(GList *list) const { g_list_free_full(list, g_object_unref); }
};
using ListPtr = std::unique_ptr<GList, ListDeleter>;

const QString &notRunning()
{
    static const QString text = QStringLiteral(
        "Keyring: No keyring service is running on this desktop; a Secret Service such as GNOME Keyring or "
        "KWallet must be running and unlocked.");
    return text;
}

// The service's answer when no one on the session bus owns its name and
// none can be started for it.
bool noServiceOnTheBus(const GError *error)
{
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

QString messageOf(GError *error)
{
    if (!error || !error->message || !*error->message)
        return QStringLiteral("access failed (%1)").arg(error ? error->code : -1);
    // "GDBus.Error:org.freedesktop.….Name: " names the error for programs, not people.
    g_dbus_error_strip_remote_error(error);
    return QString::fromUtf8(error->message);
}

// "Keyring: " and the service's message, ending with a full stop.
SyncError failure(GError *error)
{
    if (noServiceOnTheBus(error))
        return SyncError::message(notRunning());
    return SyncError::message(QStringLiteral("Keyring: ") + messageOf(error) + QLatin1Char('.'));
}

// Raises failure of the error the call left, if it left one.
void check(GError *raw)
{
    const ErrorPtr error(raw);
    if (error)
        throw failure(error.get());
}

// The Secret Service on the session bus. Without a session bus there is no
// service to reach either. Every operation begins here.
ObjectPtr<SecretService> connectedService()
{
    if (const testhooks::PasswordStoreHook hook = storeHook.load(std::memory_order_acquire))
        hook();
    GError *raw = nullptr;
    ObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw));
    const ErrorPtr error(raw);
    if (!service)
        throw SyncError::message(notRunning());
    return service;
}

// The item's attributes: the fixed service and the profile's identifier.
TablePtr attributes(const QUuid &profile)
{
    const QByteArray service = PasswordStore::service().toUtf8();
    const QByteArray account = uuidText(profile).toUtf8();
    return TablePtr(secret_attributes_build(schema(), "service", service.constData(), "account",
                                            account.constData(), nullptr));
}

// The profile's items, locked or not: the most recently stored one, or
// with all every one of them.
ListPtr items(SecretService *service, const QUuid &profile, bool all)
{
    GError *raw = nullptr;
    ListPtr found(secret_service_search_sync(service, schema(), attributes(profile).get(),
                                             all ? SECRET_SEARCH_ALL : SECRET_SEARCH_NONE, nullptr, &raw));
    check(raw);
    return found;
}

// Unlocks what is locked of the keyring's objects (items or collections),
// which lets the service ask the user. Raises when they stay locked: the
// user dismissed the prompt, no prompt could be shown, or the service
// refused.
void unlock(SecretService *service, const QList<GDBusProxy *> &locked)
{
    if (locked.isEmpty())
        return;
    GList *objects = nullptr;
    for (GDBusProxy *object : locked)
        objects = g_list_append(objects, object);
    GError *raw = nullptr;
    const gint unlocked = secret_service_unlock_sync(service, objects, nullptr, nullptr, &raw);
    g_list_free(objects);
    const ErrorPtr error(raw);
    if (error) {
        if (noServiceOnTheBus(error.get()))
            throw SyncError::message(notRunning());
        throw SyncError::message(QStringLiteral("Keyring: The keyring is locked and could not be unlocked: ")
                                 + messageOf(error.get()) + QLatin1Char('.'));
    }
    // A dismissed prompt unlocks nothing and reports no error.
    if (unlocked == 0) {
        throw SyncError::message(QStringLiteral(
            "Keyring: The keyring is locked, and the prompt to unlock it was dismissed or could not be shown; "
            "unlock the keyring and try again."));
    }
}

void unlockItems(SecretService *service, GList *found)
{
    QList<GDBusProxy *> locked;
    for (GList *node = found; node; node = node->next) {
        if (secret_item_get_locked(static_cast<SecretItem *>(node->data)))
            locked.append(G_DBUS_PROXY(node->data));
    }
    unlock(service, locked);
}

// A new item goes into the default collection, which must be unlocked first.
void unlockDefaultCollection(SecretService *service)
{
    GError *raw = nullptr;
    const ObjectPtr<SecretCollection> collection(
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
    check(raw);
    if (collection && secret_collection_get_locked(collection.get()))
        unlock(service, {G_DBUS_PROXY(collection.get())});
}

} // namespace

void testhooks::setPasswordStoreHook(PasswordStoreHook hook)
{
    storeHook.store(hook, std::memory_order_release);
}

const QString &PasswordStore::service()
{
    static const QString name = QStringLiteral("app.corvane.Corvane");
    return name;
}

void PasswordStore::save(const QString &password, const QUuid &profile)
{
    const ObjectPtr<SecretService> service = connectedService();
    // The value is stored with its length, so every character survives, NUL included.
    const QByteArray secret = password.toUtf8();
    const ValuePtr value(secret_value_new(secret.constData(), secret.size(), "text/plain"));

    // An existing item gets the new value only: its label is set when it is
    // first added and left as it is (the user may have renamed it).
    const ListPtr existing = items(service.get(), profile, false);
    if (existing) {
        unlockItems(service.get(), existing.get());
        GError *raw = nullptr;
        const gboolean stored
            = secret_item_set_secret_sync(static_cast<SecretItem *>(existing->data), value.get(), nullptr, &raw);
        check(raw);
        if (!stored)
            throw failure(nullptr);
        return;
    }

    unlockDefaultCollection(service.get());
    GError *raw = nullptr;
    const gboolean stored = secret_service_store_sync(service.get(), schema(), attributes(profile).get(),
                                                      SECRET_COLLECTION_DEFAULT, "Corvane FTP password",
                                                      value.get(), nullptr, &raw);
    check(raw);
    if (!stored)
        throw failure(nullptr);
}

QString PasswordStore::read(const QUuid &profile)
{
    const ObjectPtr<SecretService> service = connectedService();
    const ListPtr found = items(service.get(), profile, false);
    if (!found)
        throw SyncError::message(QStringLiteral("Keyring: The specified item could not be found in the keyring."));
    unlockItems(service.get(), found.get());

    auto *item = static_cast<SecretItem *>(found->data);
    GError *raw = nullptr;
    secret_item_load_secret_sync(item, nullptr, &raw);
    check(raw);
    const ValuePtr value(secret_item_get_secret(item));
    if (!value)
        throw failure(nullptr);

    gsize length = 0;
    const gchar *bytes = secret_value_get(value.get(), &length);
    // A leading byte-order mark is part of the password, not a marker.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString password = decoder.decode(QByteArrayView(bytes, qsizetype(length)));
    if (decoder.hasError())
        throw SyncError::message(QStringLiteral("Keyring: The stored password is not valid UTF-8 text."));
    return password;
}

void PasswordStore::remove(const QUuid &profile)
{
    const ObjectPtr<SecretService> service = connectedService();
    // Nothing stored is nothing to remove; a locked item is not "nothing".
    const ListPtr found = items(service.get(), profile, true);
    if (!found)
        return;
    unlockItems(service.get(), found.get());
    GError *raw = nullptr;
    secret_service_clear_sync(service.get(), schema(), attributes(profile).get(), nullptr, &raw);
    check(raw);
}

} // namespace corvane
