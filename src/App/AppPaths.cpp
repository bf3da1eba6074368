/*
 * Derives the folders and configuration file candidates of one profile as path strings, without
 * creating or checking anything on disk; forProfile() vets the name and leaves the layout to
 * inProfileFolder().
 */
#include "App/AppPaths.h"

#include "App/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace brelic {

AppPaths AppPaths::inProfileFolder(const QString &profileDir, const QString &backendDir)
{
    const QDir profile(profileDir);
    AppPaths paths;
    paths.profileDir = profile.absolutePath();
    paths.backendDir = QDir(backendDir).absolutePath();
    paths.applicationSupportDir = profile.absoluteFilePath(QStringLiteral("Application Support"));
    paths.cachesDir = profile.absoluteFilePath(QStringLiteral("Caches"));
    paths.configFiles.append(profile.absoluteFilePath(QString::fromLatin1(AppConfig::kFileName)));
    // applicationDirPath() needs an application object, so without one the profile folder is the
    // only candidate. Being appended second, the copy beside the executable counts only when the
    // profile has none.
    if (QCoreApplication::instance())
        paths.configFiles.append(
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromLatin1(AppConfig::kFileName)));
    return paths;
}

std::optional<AppPaths> AppPaths::forProfile(const QString &profileName, const QString &backendDir)
{
    // The name comes from the command line; it must not reach outside the profiles folder.
    if (profileName.isEmpty() || profileName == QLatin1String(".") || profileName == QLatin1String("..")
        || profileName.contains(QLatin1Char('/')) || profileName.contains(QLatin1Char('\\')))
        return std::nullopt;
    // Qt builds this location from the application name, so that name must be set before the call.
    const QString root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (root.isEmpty())
        return std::nullopt;
    return inProfileFolder(QDir(root).filePath(QStringLiteral("profiles/") + profileName), backendDir);
}

} // namespace brelic
