#include "session/KeyringItem.h"

// GLib's headers name struct members "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <memory>

namespace {

template <typename T> struct GObjectRelease {
    void operator()(T *object) const { g_object_unref(object); }
};
template <typename T> using GObjectPointer = std::unique_ptr<T, GObjectRelease<T>>;

struct SecretValueRelease {
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
using SecretValuePointer = std::unique_ptr<SecretValue, SecretValueRelease>;

struct HashTableRelease {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
using HashTablePointer = std::unique_ptr<GHashTable, HashTableRelease>;

// The items of one search, released together.
class KeyringItems {
public:
    explicit KeyringItems(GList *items)
        : m_items(items)
    {
    }
    ~KeyringItems() { g_list_free_full(m_items, g_object_unref); }
    KeyringItems(const KeyringItems &) = delete;
    KeyringItems &operator=(const KeyringItems &) = delete;

    [[nodiscard]] bool isEmpty() const { return m_items == nullptr; }
    template <typename Visit> bool all(Visit visit) const
    {
        for (GList *node = m_items; node != nullptr; node = node->next) {
            if (!visit(static_cast<SecretItem *>(node->data)))
                return false;
        }
        return true;
    }

private:
    GList *m_items;
};

// A connection of its own for each operation: the shared one would keep
// properties (a keyring's lock state among them) that are updated only by an
// event loop this thread does not run.
GObjectPointer<SecretService> openService()
{
    GError *error = nullptr;
    SecretService *service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                      SECRET_SERVICE_NONE, nullptr, &error);
    g_clear_error(&error);
    return GObjectPointer<SecretService>(service);
}

// The attributes the item is filed under, as earlier versions of this app
// filed it, so that an item saved by them is found and updated in place.
HashTablePointer attributesOf(const QString &service, const QString &account)
{
    GHashTable *attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("user"), g_strdup(account.toUtf8().constData()));
    g_hash_table_insert(attributes, g_strdup("server"), g_strdup(service.toUtf8().constData()));
    return HashTablePointer(attributes);
}

// Locked items too, so that the caller can tell them from absent ones; the
// search itself never unlocks anything. Nothing when the search failed.
std::optional<GList *> searchItems(SecretService *secrets, const QString &service,
                                   const QString &account)
{
    const HashTablePointer attributes = attributesOf(service, account);
    GError *error = nullptr;
    GList *items = secret_service_search_sync(secrets, nullptr, attributes.get(), SECRET_SEARCH_ALL,
                                              nullptr, &error);
    if (error != nullptr) {
        g_clear_error(&error);
        g_list_free_full(items, g_object_unref);
        return std::nullopt;
    }
    return items;
}

// The value as the keyring stores a password: text.
SecretValuePointer valueOf(const QByteArray &secret)
{
    return SecretValuePointer(secret_value_new(secret.constData(), secret.size(), "text/plain"));
}

} // namespace

std::optional<QByteArray> KeyringItem::read(const QString &service, const QString &account)
{
    const GObjectPointer<SecretService> secrets = openService();
    if (!secrets)
        return std::nullopt;
    const auto found = searchItems(secrets.get(), service, account);
    if (!found)
        return std::nullopt;
    const KeyringItems items(*found);
    std::optional<QByteArray> secret;
    items.all([&](SecretItem *item) {
        if (secret_item_get_locked(item))
            return true;
        GError *error = nullptr;
        if (!secret_item_load_secret_sync(item, nullptr, &error)) {
            g_clear_error(&error);
            return true;
        }
        const SecretValuePointer value(secret_item_get_secret(item));
        if (!value)
            return true;
        gsize length = 0;
        const gchar *bytes = secret_value_get(value.get(), &length);
        secret = QByteArray(bytes, qsizetype(length));
        return false;
    });
    return secret;
}

bool KeyringItem::write(const QString &service, const QString &account, const QString &label,
                        const QByteArray &secret)
{
    const GObjectPointer<SecretService> secrets = openService();
    if (!secrets)
        return false;
    const auto found = searchItems(secrets.get(), service, account);
    if (!found)
        return false;
    const KeyringItems items(*found);
    const SecretValuePointer value = valueOf(secret);
    const QByteArray labelText = label.toUtf8();

    if (!items.isEmpty()) {
        // Every item the attributes find is updated, as one would be.
        return items.all([&](SecretItem *item) {
            if (secret_item_get_locked(item))
                return false;
            GError *error = nullptr;
            const bool updated =
                secret_item_set_secret_sync(item, value.get(), nullptr, &error) &&
                secret_item_set_label_sync(item, labelText.constData(), nullptr, &error);
            g_clear_error(&error);
            return updated;
        });
    }

    GError *error = nullptr;
    const GObjectPointer<SecretCollection> keyring(secret_collection_for_alias_sync(
        secrets.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
    g_clear_error(&error);
    // Adding to a locked keyring would ask the user to unlock it first.
    if (!keyring || secret_collection_get_locked(keyring.get()))
        return false;
    const HashTablePointer attributes = attributesOf(service, account);
    const GObjectPointer<SecretItem> added(
        secret_item_create_sync(keyring.get(), nullptr, attributes.get(), labelText.constData(),
                                value.get(), SECRET_ITEM_CREATE_REPLACE, nullptr, &error));
    g_clear_error(&error);
    return added != nullptr;
}

bool KeyringItem::remove(const QString &service, const QString &account)
{
    const GObjectPointer<SecretService> secrets = openService();
    if (!secrets)
        return false;
    const auto found = searchItems(secrets.get(), service, account);
    if (!found)
        return false;
    const KeyringItems items(*found);
    return items.all([](SecretItem *item) {
        if (secret_item_get_locked(item))
            return false;
        GError *error = nullptr;
        const bool deleted = secret_item_delete_sync(item, nullptr, &error);
        g_clear_error(&error);
        return deleted;
    });
}
