#include "model/PasswordStore.h"

#include "model/Errors.h"
#include "model/Profile.h"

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

struct SecretDeleter {
    void operator()(gchar *secret) const { secret_password_free(secret); }
};
using SecretPtr = std::unique_ptr<gchar, SecretDeleter>;

// "Keyring: " and the service's message, ending with a full stop.
SyncError failure(const GError *error)
{
    const QString text = (error && error->message && *error->message)
        ? QString::fromUtf8(error->message)
        : QStringLiteral("access failed (%1)").arg(error ? error->code : -1);
    return SyncError::message(QStringLiteral("Keyring: ") + text + QLatin1Char('.'));
}

} // namespace

const QString &PasswordStore::service()
{
    static const QString name = QStringLiteral("app.corvane.Corvane");
    return name;
}

void PasswordStore::save(const QString &password, const QUuid &profile)
{
    const QByteArray service = PasswordStore::service().toUtf8();
    const QByteArray account = uuidText(profile).toUtf8();
    const QByteArray secret = password.toUtf8();
    GError *raw = nullptr;
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Corvane FTP password",
                                                       secret.constData(), nullptr, &raw, "service",
                                                       service.constData(), "account", account.constData(), nullptr);
    ErrorPtr error(raw);
    if (!stored || error)
        throw failure(error.get());
}

QString PasswordStore::read(const QUuid &profile)
{
    const QByteArray service = PasswordStore::service().toUtf8();
    const QByteArray account = uuidText(profile).toUtf8();
    GError *raw = nullptr;
    SecretPtr secret(secret_password_lookup_sync(schema(), nullptr, &raw, "service", service.constData(), "account",
                                                 account.constData(), nullptr));
    ErrorPtr error(raw);
    if (error)
        throw failure(error.get());
    if (!secret)
        throw SyncError::message(QStringLiteral("Keyring: The specified item could not be found in the keyring."));
    return QString::fromUtf8(secret.get());
}

void PasswordStore::remove(const QUuid &profile)
{
    const QByteArray service = PasswordStore::service().toUtf8();
    const QByteArray account = uuidText(profile).toUtf8();
    GError *raw = nullptr;
    secret_password_clear_sync(schema(), nullptr, &raw, "service", service.constData(), "account",
                               account.constData(), nullptr);
    ErrorPtr error(raw);
    // FALSE without an error means there was nothing to remove.
    if (error)
        throw failure(error.get());
}

} // namespace corvane
