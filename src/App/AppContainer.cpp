/*
 * Builds the app's long-lived objects and keeps one set of them for the process. create works from
 * the clients upwards, handing each object references to those made before it, and gathers the
 * finished repositories in a Services record of raw pointers. setUpShared publishes that record
 * and registers destroyShared, which withdraws it before deleting the container. Callers of
 * shared() therefore depend on an earlier successful setUpShared.
 */
#include "App/AppContainer.h"

#include "Backend/GoogleSignIn/GoogleSignInClient.h"

#include <QFileInfo>

#include "Data/Repository/Account/FirebaseAuthRepository.h"
#include "Data/Repository/Account/FirestoreUserRepository.h"
#include "Data/Repository/Group/FirestoreGroupRepository.h"
#include "Data/Repository/Photo/FirestorePhotoRepository.h"
#include "Data/Repository/Photo/PhotoLibrary.h"
#include "Data/Repository/UploadQueue/LocalUploadQueueRepository.h"
#include "Data/Storage/AuthClientTokenSource.h"
#include "Data/Storage/SupabaseImageStore.h"
#include "Images/ImageProcessor.h"
#include "Data/Upload/Queue/PhotoUploadQueueing.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Data/Upload/Worker/BackgroundExecution.h"
#include "Data/Upload/Worker/ObjectUploadSteps.h"
#include "Data/Upload/Worker/UploadScheduler.h"
#include "Data/Upload/Worker/UploadWorker.h"
#include "Device/PhotoPicking/PhotoLibraryModel.h"
#include "Images/ImageLoader.h"
#include "Images/ImageLoaderSettings.h"

#include <QCoreApplication>
#include <QDir>

#include <mutex>

namespace brelic {

namespace {

// Guards s_shared. The mutex is not recursive, and it is held while the container is built and
// while it is deleted, so code run from either on the same thread must not call shared().
std::mutex s_sharedLock;
AppContainer *s_shared = nullptr;

// Services is cleared first so that its instance does not point into a container being deleted.
// With s_shared null again, a later shared() is fatal.
void destroyShared()
{
    std::lock_guard guard(s_sharedLock);
    Services::setInstance(nullptr);
    delete s_shared;
    s_shared = nullptr;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

// Members are destroyed in the reverse of their declaration order in the class, whatever order
// create filled them in. An object that holds references to others has to be declared after them.
AppContainer::~AppContainer() = default;

ImageStore &AppContainer::imageStore() const
{
    return *m_imageStore;
}

GroupRepository &AppContainer::groupRepository() const
{
    return *m_groupRepository;
}

QString AppContainer::sharedDir() const
{
    return QDir(m_paths.cachesDir).filePath(QStringLiteral("shared"));
}

// Stops at the first configuration file that exists, the same choice AppConfig::load makes, so
// both files are taken from one folder. The returned path itself is not checked.
QString AppContainer::googleServiceInfoFile() const
{
    for (const QString &config : m_paths.configFiles) {
        const QFileInfo info(config);
        if (info.exists())
            return info.dir().filePath(google::GoogleSignInConfiguration::kConfigFileName);
    }
    return {};
}

// Returns null with error set when the configuration is unusable. Whatever was built by then is
// owned by c and goes with it.
std::unique_ptr<AppContainer> AppContainer::create(const AppPaths &paths, QString *error, AppContainerOptions options)
{
    std::unique_ptr<AppContainer> c(new AppContainer());
    c->m_paths = paths;

    c->m_imageProcessor = std::make_unique<ImageProcessor>();
    // The embedded clients need no configuration of their own.
    c->m_auth = std::make_unique<auth::AuthClient>(paths.backendDir, paths.profileDir, options.auth);
    c->m_firestore = std::make_unique<docdb::DocumentDb>(paths.backendDir, options.database);

    QString configError;
    const auto config = AppConfig::load(paths.configFiles, &configError);
    if (!config) {
        setError(error, configError);
        return nullptr;
    }
    c->m_config = *config;

    // AppConfig only makes sure that URL and key are not empty. The image store's constructor can
    // still refuse them by throwing, which is turned into the same null result here; other
    // exceptions pass through.
    try {
        c->m_imageStore = std::make_unique<SupabaseImageStore>(
            ImageStoreConfig{config->baseUrl, config->anonKey, config->bucket},
            std::make_shared<AuthClientTokenSource>(*c->m_auth));
    } catch (const ImageStoreConfigError &e) {
        // The client's text names the key, never its value.
        setError(error, QStringLiteral("The app cannot start: %1").arg(QString::fromUtf8(e.what())));
        return nullptr;
    }

    const QDir support(paths.applicationSupportDir);
    const QDir caches(paths.cachesDir);
    c->m_stagingDir = support.filePath(QString::fromLatin1(UploadQueueStore::kStagingFolderName));
    c->m_capturesDir = caches.filePath(QStringLiteral("captures"));
    // A folder that cannot be made shows up later, where it is used.
    QDir().mkpath(c->m_stagingDir);
    QDir().mkpath(c->m_capturesDir);

    // The queue file lies in Application Support itself, beside the staging folder.
    c->m_queueStore = std::make_unique<UploadQueueStore>(paths.applicationSupportDir);

    // Steps, worker and scheduler are built in this order because each takes a reference to the
    // one before.
    c->m_uploadSteps = std::make_unique<SupabaseUploadSteps>(*c->m_imageStore);
    c->m_background = std::make_unique<DesktopBackgroundExecution>();
    c->m_uploadWorker = std::make_unique<UploadWorker>(*c->m_queueStore, *c->m_imageProcessor, *c->m_firestore,
                                                       *c->m_uploadSteps, *c->m_auth, c->m_stagingDir);
    c->m_uploadScheduler = std::make_unique<UploadScheduler>(*c->m_uploadWorker, *c->m_queueStore, *c->m_background);
    c->m_uploadScheduler->watchNetwork();

    // The callbacks copy this raw pointer instead of capturing the local c, which is gone after
    // the return. The scheduler stays at its heap address when ownership of the container moves,
    // so the pointer holds as long as the container does.
    UploadScheduler *scheduler = c->m_uploadScheduler.get();
    c->m_queueing = std::make_unique<PhotoUploadQueueing>(*c->m_queueStore, *c->m_auth, c->m_stagingDir,
                                                          [scheduler] { scheduler->startIfNeeded(); });
    c->m_photoLibrary = std::make_unique<PicturesFolderLibrary>(paths.picturesDir);

    // Also stable after the return, since moving c does not move the container. The lambda looks
    // up m_groupRepository when it is called; that member is still null at this point, so the call
    // must not come before create has set it.
    AppContainer *self = c.get();
    c->m_authRepository = std::make_unique<FirebaseAuthRepository>(
        *c->m_auth, *c->m_firestore,
        // The roll repository is built next; the account only leaves rolls long after.
        [self](QString groupId) { return self->m_groupRepository->leaveGroup(std::move(groupId)); });
    c->m_userRepository =
        std::make_unique<FirestoreUserRepository>(*c->m_firestore, *c->m_auth, *c->m_imageStore, *c->m_imageProcessor);
    c->m_groupRepository = std::make_unique<FirestoreGroupRepository>(*c->m_firestore, *c->m_auth, *c->m_imageStore,
                                                                      *c->m_imageProcessor);
    // Taken as a plain pointer for the same reason as scheduler: the photo repository's callback
    // outlives this function.
    PhotoUploadQueueing *queueing = c->m_queueing.get();
    c->m_photoRepository = std::make_unique<FirestorePhotoRepository>(
        *c->m_firestore, *c->m_auth, *c->m_imageStore, *c->m_photoLibrary, c->sharedDir(),
        [queueing](QString groupId, QUrl localUrl, std::optional<QString> caption, qint64 capturedAt) {
            return queueing->enqueue(std::move(groupId), std::move(localUrl), std::move(caption), capturedAt);
        });
    c->m_uploadQueueRepository = std::make_unique<LocalUploadQueueRepository>(
        *c->m_queueStore, *c->m_auth, [scheduler] { scheduler->restartNow(); });

    c->m_googleSignIn = std::make_unique<google::GoogleSignInClient>(paths.backendDir);

    // These pointers are borrowed, so the record is filled only after the repositories exist and
    // is valid only while the container lives.
    c->m_services = Services{.auth = c->m_authRepository.get(),
                             .users = c->m_userRepository.get(),
                             .groups = c->m_groupRepository.get(),
                             .photos = c->m_photoRepository.get(),
                             .uploadQueue = c->m_uploadQueueRepository.get(),
                             .capturesDir = c->m_capturesDir,
                             .applicationSupportDir = paths.applicationSupportDir,
                             .backendDir = paths.backendDir,
                             .googleSignIn = c->m_googleSignIn.get(),
                             .googleServiceInfoFile = c->googleServiceInfoFile()};

    // Changes process-wide state, so it comes last: a create that returned null above has not
    // touched the shared loader.
    configureImageLoader(paths.cachesDir, {paths.applicationSupportDir, paths.cachesDir});
    return c;
}

void AppContainer::configureImageLoader(const QString &cacheDir, const QStringList &localRoots)
{
    ImageLoader::configureShared(ImageLoaderSettings::forApp(cacheDir, localRoots));
}

// Once a container exists, further calls return it and ignore their paths and options. A failed
// call leaves s_shared null, so another attempt is possible. The lock covers the whole build, so
// two threads cannot each make a container.
AppContainer *AppContainer::setUpShared(const AppPaths &paths, QString *error, AppContainerOptions options)
{
    std::lock_guard guard(s_sharedLock);
    if (s_shared)
        return s_shared;
    auto built = create(paths, error, std::move(options));
    if (!built)
        return nullptr;
    // Ownership passes to the raw pointer here, and destroyShared is what deletes it.
    s_shared = built.release();
    Services::setInstance(&s_shared->m_services);
    // The app picks from the library it saves into.
    PhotoPicking::setLibraryFolder(paths.picturesDir);
    // Torn down while the application object still runs, so the clients'
    // threads stop before Qt does.
    qAddPostRoutine(destroyShared);
    return s_shared;
}

// The lock covers only the lookup. The returned reference is valid until destroyShared runs, so it
// must not be used after that.
AppContainer &AppContainer::shared()
{
    std::lock_guard guard(s_sharedLock);
    if (!s_shared)
        qFatal("AppContainer::shared() read before AppContainer::setUpShared() succeeded");
    return *s_shared;
}

} // namespace brelic
