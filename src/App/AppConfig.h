#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelic {

// Where the app finds its object store: read once at start-up from Config.plist.
struct AppConfig {
    static constexpr auto kFileName = "Config.plist";
    static constexpr auto kBaseUrlKey = "SUPABASE_URL";
    static constexpr auto kAnonKeyKey = "SUPABASE_ANON_KEY";
    static constexpr auto kBucketKey = "SUPABASE_BUCKET";
    static constexpr auto kDefaultBucket = "quor";

    QString baseUrl;
    QString anonKey;
    QString bucket;

    bool operator==(const AppConfig &) const = default;

    // Reads the first of files that exists. A missing, unreadable or malformed
    // file counts as an empty configuration. Without a usable URL and key the
    // app cannot start: the result is empty and error says which key is
    // wanting (never any value from the file).
    static std::optional<AppConfig> load(const QStringList &files, QString *error = nullptr);

    // The same from a file's bytes; origin names the file in messages.
    static std::optional<AppConfig> fromPlist(const QByteArray &bytes, const QString &origin,
                                              QString *error = nullptr);
};

} // namespace brelic
