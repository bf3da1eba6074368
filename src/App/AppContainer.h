#pragma once

#include "App/AppConfig.h"
#include "App/AppPaths.h"
#include "Domain/Services.h"
#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDb.h"

#include <QString>

#include <memory>

namespace brelic {

namespace google {
class GoogleSignInClient;
}

class AuthRepository;
class BackgroundExecution;
class FirestoreGroupRepository;
class GroupRepository;
class ImageProcessor;
class ImageStore;
class ObjectUploadSteps;
class PhotoLibrary;
class PhotoRepository;
class PhotoUploadQueueing;
class SupabaseImageStore;
class UploadQueueRepository;
class UploadQueueStore;
class UploadScheduler;
class UploadWorker;
class UserRepository;

struct AppContainerOptions {
    auth::AuthClientOptions auth;
    docdb::DocumentDb::Options database;
};

// The app's one dependency container: builds every long-lived service object
// in a fixed order and keeps them, unchanged, until it is destroyed. Built on
// the GUI thread (the scheduler lives there); every accessor may then be read
// from any thread.
class AppContainer final {
public:
    ~AppContainer();
    AppContainer(const AppContainer &) = delete;
    AppContainer &operator=(const AppContainer &) = delete;

    // A container over the given folders; none when the configuration is not
    // usable, with the reason in error (fit to show; never a configured value).
    static std::unique_ptr<AppContainer> create(const AppPaths &paths, QString *error = nullptr,
                                                AppContainerOptions options = {});

    // Builds the process-wide container once; later calls return it and
    // ignore their arguments. None (and error set) while building fails.
    // The instance lives until the application object is destroyed.
    static AppContainer *setUpShared(const AppPaths &paths, QString *error = nullptr,
                                     AppContainerOptions options = {});
    // The process-wide container; setUpShared() must have succeeded.
    static AppContainer &shared();

    auth::AuthClient &auth() const { return *m_auth; }
    docdb::DocumentDb &firestore() const { return *m_firestore; }
    ImageStore &imageStore() const;
    const ImageProcessor &imageProcessor() const { return *m_imageProcessor; }
    UploadQueueStore &queueStore() const { return *m_queueStore; }
    UploadScheduler &uploadScheduler() const { return *m_uploadScheduler; }
    AuthRepository &authRepository() const { return *m_authRepository; }
    UserRepository &userRepository() const { return *m_userRepository; }
    GroupRepository &groupRepository() const;
    PhotoRepository &photoRepository() const { return *m_photoRepository; }
    UploadQueueRepository &uploadQueueRepository() const { return *m_uploadQueueRepository; }
    const QString &stagingDir() const { return m_stagingDir; }
    const QString &capturesDir() const { return m_capturesDir; }

    const AppConfig &config() const { return m_config; }
    const AppPaths &paths() const { return m_paths; }
    // Where copies prepared for sharing go; made only when first needed.
    QString sharedDir() const;

    // The Google sign-in client, and the hosted-services configuration file
    // that names its client ID: "GoogleService-Info.plist" beside the
    // Config.plist in use (empty when there is none).
    google::GoogleSignInClient &googleSignIn() const { return *m_googleSignIn; }
    QString googleServiceInfoFile() const;

    // What the screens reach, over this container's objects; the shared
    // container registers it as Services::instance().
    Services &services() { return m_services; }

private:
    AppContainer() = default;
    static void configureImageLoader(const QString &cacheDir, const QStringList &localRoots);

    AppPaths m_paths;
    AppConfig m_config;
    QString m_stagingDir;
    QString m_capturesDir;

    // Declared in building order, so they are torn down in reverse: nothing
    // outlives what it refers to.
    std::unique_ptr<ImageProcessor> m_imageProcessor;
    std::unique_ptr<auth::AuthClient> m_auth;
    std::unique_ptr<docdb::DocumentDb> m_firestore;
    std::unique_ptr<SupabaseImageStore> m_imageStore;
    std::unique_ptr<UploadQueueStore> m_queueStore;
    std::unique_ptr<ObjectUploadSteps> m_uploadSteps;
    std::unique_ptr<BackgroundExecution> m_background;
    std::unique_ptr<UploadWorker> m_uploadWorker;
    std::unique_ptr<UploadScheduler> m_uploadScheduler;
    std::unique_ptr<PhotoUploadQueueing> m_queueing;
    std::unique_ptr<PhotoLibrary> m_photoLibrary;
    std::unique_ptr<AuthRepository> m_authRepository;
    std::unique_ptr<UserRepository> m_userRepository;
    std::unique_ptr<FirestoreGroupRepository> m_groupRepository;
    std::unique_ptr<PhotoRepository> m_photoRepository;
    std::unique_ptr<UploadQueueRepository> m_uploadQueueRepository;
    std::unique_ptr<google::GoogleSignInClient> m_googleSignIn;
    Services m_services;
};

} // namespace brelic
