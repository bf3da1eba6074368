#pragma once

// A temporary backend folder with the real object-store server on a loopback
// port, and app containers for device profiles on it: the setting every
// screen and journey test needs. Link brelic_app_container,
// brelic_objectstore_server and PkgConfig::PLIST.
#include "App/AppContainer.h"
#include "App/AppPaths.h"
#include "ObjectStoreServer.h"
#include "Support/CheapHashing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace brelic::testing {

class TestBackend {
public:
    static constexpr const char *kApiKey = "test-backend-anon-key";

    // keptDir: a backend folder that outlives the process (benchmarks reuse a
    // seeded one); a temporary one when empty.
    explicit TestBackend(const QString &keptDir = {})
        : m_backendPath(keptDir.isEmpty() ? m_backend.path() : keptDir)
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir().mkpath(m_backendPath);
        objectstore::ObjectStoreOptions options;
        options.backendDir = m_backendPath;
        options.apiKey = kApiKey;
        m_server = std::make_unique<objectstore::ObjectStoreServer>(options);
        m_server->start();
    }

    QString backendDir() const { return m_backendPath; }
    QString serverUrl() const { return m_server->baseUrl(); }
    objectstore::ObjectStoreServer &server() { return *m_server; }

    // The folders of device profile `name`, with a Config.plist pointing at
    // the server. Pictures go into the profile too.
    AppPaths profile(const QString &name) const
    {
        const QString dir = m_devices.filePath(name);
        AppPaths paths = AppPaths::inProfileFolder(dir + QStringLiteral("/profile"), m_backendPath);
        paths.configFiles = {paths.profileDir + QStringLiteral("/Config.plist")};
        paths.picturesDir = dir + QStringLiteral("/Pictures");
        writeConfig(paths.configFiles.first());
        return paths;
    }

    static AppContainerOptions cheapOptions()
    {
        AppContainerOptions options;
        options.auth = cheapHashing();
        return options;
    }

    // A container for a fresh (or existing) device profile; fails the process
    // when it cannot be built, since every test after it would be meaningless.
    std::unique_ptr<AppContainer> container(const QString &profileName) const
    {
        QString error;
        auto built = AppContainer::create(profile(profileName), &error, cheapOptions());
        if (!built)
            qFatal("TestBackend: no container: %s", qPrintable(error));
        return built;
    }

    // The process-wide container, for QML screens that build their view
    // models from it.
    AppContainer &sharedContainer(const QString &profileName = QStringLiteral("shared"),
                                  AppContainerOptions options = cheapOptions()) const
    {
        QString error;
        AppContainer *built = AppContainer::setUpShared(profile(profileName), &error, std::move(options));
        if (!built)
            qFatal("TestBackend: no shared container: %s", qPrintable(error));
        return *built;
    }

    // serverUrl: where the app reaches the object store; the server itself
    // when empty (a test may put a relay between them).
    void writeConfig(const QString &path, const QString &serverUrl = {}) const
    {
        const QString url = serverUrl.isEmpty() ? this->serverUrl() : serverUrl;
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "SUPABASE_URL", plist_new_string(url.toUtf8().constData()));
        plist_dict_set_item(dict, "SUPABASE_ANON_KEY", plist_new_string(kApiKey));
        char *out = nullptr;
        uint32_t length = 0;
        plist_to_xml(dict, &out, &length);
        const QByteArray bytes(out, static_cast<qsizetype>(length));
        std::free(out);
        plist_free(dict);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("TestBackend: could not write %s", qPrintable(path));
    }

private:
    QTemporaryDir m_backend;
    QTemporaryDir m_devices;
    QString m_backendPath;
    std::unique_ptr<objectstore::ObjectStoreServer> m_server;
};

} // namespace brelic::testing
