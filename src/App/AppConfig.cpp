/*
 * Reads the object store settings from a property list and decides whether the app can start with
 * them. load picks the file, fromPlist parses its bytes, and both end in fromEntries, which fills
 * in the default bucket and words the error. A read or parse failure is not an outcome of its own:
 * it becomes an empty set of entries, with the cause carried along as text for the message.
 */
#include "App/AppConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace brelic {

namespace {

// Freeing the root frees the whole tree, so nodes got from plist_dict_get_item are borrowed and
// must not be freed separately.
struct PlistDeleter {
    void operator()(void *node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// The text entries of a top-level dictionary; empty for anything else.
QHash<QString, QString> textEntries(const QByteArray &bytes, bool *isDictionary)
{
    QHash<QString, QString> out;
    *isDictionary = false;
    // libplist takes a 32-bit length, and the cast below would cut a larger size short.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return out;
    plist_t raw = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &raw);
    const PlistPtr root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return out;
    *isDictionary = true;
    for (const char *key : {AppConfig::kBaseUrlKey, AppConfig::kAnonKeyKey, AppConfig::kBucketKey}) {
        plist_t item = plist_dict_get_item(root.get(), key);
        // An entry of another type is left out, so fromEntries treats it like a missing one.
        if (!item || plist_get_node_type(item) != PLIST_STRING)
            continue;
        // libplist allocates this string for the caller, hence the free once it is copied.
        char *value = nullptr;
        plist_get_string_val(item, &value);
        if (value) {
            out.insert(QString::fromLatin1(key), QString::fromUtf8(value));
            std::free(value);
        }
    }
    return out;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// source: where the entries came from, for the message.
std::optional<AppConfig> fromEntries(const QHash<QString, QString> &entries, const QString &source, QString *error)
{
    AppConfig config;
    config.baseUrl = entries.value(QString::fromLatin1(AppConfig::kBaseUrlKey));
    config.anonKey = entries.value(QString::fromLatin1(AppConfig::kAnonKeyKey));
    config.bucket = entries.value(QString::fromLatin1(AppConfig::kBucketKey));
    if (config.bucket.isEmpty())
        config.bucket = QString::fromLatin1(AppConfig::kDefaultBucket);

    // The URL is checked first, so when both values are missing the message names only the URL.
    for (const auto &[key, value] :
         {std::pair{AppConfig::kBaseUrlKey, &config.baseUrl}, std::pair{AppConfig::kAnonKeyKey, &config.anonKey}}) {
        if (value->isEmpty()) {
            setError(error, QStringLiteral("The app cannot start: %1 is missing, empty or not a text (%2).")
                                .arg(QString::fromLatin1(key), source));
            return std::nullopt;
        }
    }
    return config;
}

} // namespace

std::optional<AppConfig> AppConfig::fromPlist(const QByteArray &bytes, const QString &origin, QString *error)
{
    bool isDictionary = false;
    const auto entries = textEntries(bytes, &isDictionary);
    return fromEntries(entries,
                       isDictionary ? QStringLiteral("in %1").arg(origin)
                                    : QStringLiteral("%1 is not a readable property-list dictionary").arg(origin),
                       error);
}

std::optional<AppConfig> AppConfig::load(const QStringList &files, QString *error)
{
    // The first file that exists settles the result. If it cannot be opened, bytes stays empty and
    // fromPlist fails; later files are not tried as a fallback.
    for (const QString &path : files) {
        if (!QFileInfo::exists(path))
            continue;
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        return fromPlist(bytes, path, error);
    }
    // With no entries the URL check fails, so this path returns an empty result and only supplies
    // the message.
    return fromEntries({},
                       QStringLiteral("no %1 found; looked for: %2")
                           .arg(QString::fromLatin1(kFileName),
                                files.isEmpty() ? QStringLiteral("nothing") : files.join(QStringLiteral(", "))),
                       error);
}

} // namespace brelic
