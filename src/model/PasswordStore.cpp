#include "model/PasswordStore.h"

#include "model/Errors.h"
#include "model/Profile.h"

#include <QStringDecoder>

#include <libsecret/secret.h>

#include <memory>

namespace corvane {
namespace {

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

// The item's attributes: the fixed service and the profile's identifier.
struct Query {
    explicit Query(const QUuid &profile)
        : service(PasswordStore::service().toUtf8()), account(uuidText(profile).toUtf8())
    {
    }
    QByteArray service;
    QByteArray account;
};

template <typename Object>
struct ObjectDeleter {
    void operator()(Object *object) const { g_object_unref(object); }
};
template <typename Object>
using ObjectPtr = std::unique_ptr<Object, ObjectDeleter<Object>>;

struct TableDeleter {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};

// "Keyring: " and the service's message, ending with a full stop.
SyncError failure(const GError *error)
{
    const QString text = (error && error->message && *error->message)
        ? QString::fromUtf8(error->message)
        : QStringLiteral("access failed (%1)").arg(error ? error->code : -1);
    return SyncError::message(QStringLiteral("Keyring: ") + text + QLatin1Char('.'));
}

// The profile's item, unlocked, or nothing when there is none. Raises the
// service's error.
ObjectPtr<SecretItem> existingItem(const Query &query)
{
    GError *raw = nullptr;
    const ObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw));
    if (!service) {
        const ErrorPtr error(raw);
        throw failure(error.get());
    }
    const std::unique_ptr<GHashTable, TableDeleter> attributes(secret_attributes_build(
        schema(), "service", query.service.constData(), "account", query.account.constData(), nullptr));
    GList *found = secret_service_search_sync(service.get(), schema(), attributes.get(), SECRET_SEARCH_UNLOCK,
                                              nullptr, &raw);
    const ErrorPtr error(raw);
    ObjectPtr<SecretItem> first(found ? static_cast<SecretItem *>(g_object_ref(found->data)) : nullptr);
    g_list_free_full(found, g_object_unref);
    if (error)
        throw failure(error.get());
    return first;
}

} // namespace

const QString &PasswordStore::service()
{
    static const QString name = QStringLiteral("app.corvane.Corvane");
    return name;
}

void PasswordStore::save(const QString &password, const QUuid &profile)
{
    const Query query(profile);
    // The value is stored with its length, so every character survives, NUL included.
    const QByteArray secret = password.toUtf8();
    const ValuePtr value(secret_value_new(secret.constData(), secret.size(), "text/plain"));

    // An existing item gets the new value only: its label is set when it is
    // first added and left as it is (the user may have renamed it).
    if (const ObjectPtr<SecretItem> item = existingItem(query)) {
        GError *raw = nullptr;
        const gboolean stored = secret_item_set_secret_sync(item.get(), value.get(), nullptr, &raw);
        const ErrorPtr error(raw);
        if (!stored || error)
            throw failure(error.get());
        return;
    }

    GError *raw = nullptr;
    const gboolean stored = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, "Corvane FTP password", value.get(), nullptr, &raw, "service",
        query.service.constData(), "account", query.account.constData(), nullptr);
    const ErrorPtr error(raw);
    if (!stored || error)
        throw failure(error.get());
}

QString PasswordStore::read(const QUuid &profile)
{
    const Query query(profile);
    GError *raw = nullptr;
    const ValuePtr value(secret_password_lookup_binary_sync(schema(), nullptr, &raw, "service",
                                                             query.service.constData(), "account",
                                                             query.account.constData(), nullptr));
    const ErrorPtr error(raw);
    if (error)
        throw failure(error.get());
    if (!value)
        throw SyncError::message(QStringLiteral("Keyring: The specified item could not be found in the keyring."));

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
    const Query query(profile);
    GError *raw = nullptr;
    secret_password_clear_sync(schema(), nullptr, &raw, "service", query.service.constData(), "account",
                               query.account.constData(), nullptr);
    const ErrorPtr error(raw);
    // FALSE without an error means there was nothing to remove.
    if (error)
        throw failure(error.get());
}

} // namespace corvane
