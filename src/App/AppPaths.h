#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace brelic {

// The folders one app installation (a device profile) works in, and the
// backend folder that plays the hosted services.
struct AppPaths {
    QString profileDir;            // the signed-in session lives here
    QString backendDir;            // accounts, documents, objects
    QString applicationSupportDir; // the queue file and staged uploads
    QString cachesDir;             // captures, copies for sharing, image cache
    QString picturesDir;           // where saved photos go; empty: the user's Pictures folder
    QStringList configFiles;       // Config.plist candidates; the first that exists is read

    // Application Support and Caches inside profileDir; Config.plist from
    // profileDir, else beside the executable.
    static AppPaths inProfileFolder(const QString &profileDir, const QString &backendDir);

    // The installation called profileName under the user's data folder. None
    // for a name that is not a plain folder name.
    static std::optional<AppPaths> forProfile(const QString &profileName, const QString &backendDir);
};

} // namespace brelic
