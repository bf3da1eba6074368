// The composition root over real services: the embedded database and
// accounts on a temporary backend, the object store on a loopback port.
#include "App/AppConfig.h"
#include "App/AppContainer.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Domain/Models.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "ObjectStoreServer.h"
#include "Images/ImageLoader.h"
#include "Support/CheapHashing.h"
#include "Support/TaskSync.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <plist/plist.h>

#include <cstdlib>
#include <variant>

using namespace brelic;
using namespace brelic::testing;

namespace {

// The object store is started with this key and the good configurations carry it. Several cases
// also search error messages for it, since it must not be printed there.
const QByteArray kApiKey = "container-anon-key-0123";

// A plist entry: text, number, or left out.
using Entry = std::variant<std::monostate, QString, qint64>;

enum class Format { xml, binary };

// Builds the bytes of a Config.plist with up to three entries. A left-out entry adds no key at
// all, while an empty QString adds the key with an empty text, so tables can tell the two apart.
QByteArray plistBytes(const Entry &url, const Entry &key, const Entry &bucket, Format format = Format::xml)
{
    plist_t dict = plist_new_dict();
    // The dictionary takes over each node it is given, so the nodes are not freed one by one. For
    // a monostate both get_if calls return null and nothing is added.
    const auto put = [dict](const char *name, const Entry &entry) {
        if (const auto *text = std::get_if<QString>(&entry))
            plist_dict_set_item(dict, name, plist_new_string(text->toUtf8().constData()));
        else if (const auto *number = std::get_if<qint64>(&entry))
            plist_dict_set_item(dict, name, plist_new_uint(static_cast<uint64_t>(*number)));
    };
    put("SUPABASE_URL", url);
    put("SUPABASE_ANON_KEY", key);
    put("SUPABASE_BUCKET", bucket);
    char *out = nullptr;
    uint32_t length = 0;
    if (format == Format::xml)
        plist_to_xml(dict, &out, &length);
    else
        plist_to_bin(dict, &out, &length);
    // The bytes are copied before the library's buffer is released. That buffer belongs to the
    // caller, and freeing the dictionary afterwards also frees its children.
    const QByteArray bytes(out, static_cast<qsizetype>(length));
    std::free(out);
    plist_free(dict);
    return bytes;
}

// A well-formed plist whose top level is an array, so the loader parses it and still finds no
// dictionary to look the keys up in.
QByteArray arrayPlist()
{
    plist_t array = plist_new_array();
    plist_array_append_item(array, plist_new_string("http://127.0.0.1:1"));
    char *out = nullptr;
    uint32_t length = 0;
    plist_to_xml(array, &out, &length);
    const QByteArray bytes(out, static_cast<qsizetype>(length));
    std::free(out);
    plist_free(array);
    return bytes;
}

// Creates the missing parent folders first, because a fresh profile has none. False means the file
// could not be opened or took fewer bytes than given.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A photo the way a camera leaves one in the captures folder.
bool writeJpeg(const QString &path)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before save() reads it.
    QPainter(&image).fillRect(0, 0, 320, 240, Qt::yellow);
    return image.save(path, "JPEG", 90);
}

// Turns a result into text, so that a failed comparison prints the kind of error instead of just
// false.
template <class T>
QString describe(const Result<T> &result)
{
    return result.isOk() ? QStringLiteral("ok") : AppError::kindName(result.error().kind());
}

} // namespace

// All cases share one backend folder and one object store, while most make their own device
// folder. Accounts therefore carry over from case to case, which is why sign-ups use different
// e-mail addresses.
class TestAppContainer : public QObject {
    Q_OBJECT

    QTemporaryDir m_backend;
    // A pointer, because the server can only be built in initTestCase(), once the backend folder
    // is known to be valid.
    std::unique_ptr<objectstore::ObjectStoreServer> m_server;
    QTemporaryDir m_sharedDevice; // lives as long as the process-wide container

    // Usable only between initTestCase() and cleanupTestCase(); outside that span there is no
    // server to ask.
    QString validUrl() const { return m_server->baseUrl(); }

    // A fresh device profile on the shared backend, its Config.plist holding bytes.
    AppPaths profileWith(const QTemporaryDir &device, const std::optional<QByteArray> &config)
    {
        // With nullopt no file is written, which stands for a device that was never configured.
        AppPaths paths = AppPaths::inProfileFolder(device.filePath(QStringLiteral("profile")), m_backend.path());
        // The list is cut down to the profile's own file, so that a Config.plist elsewhere on the
        // machine cannot decide the outcome.
        paths.configFiles = {paths.profileDir + QStringLiteral("/Config.plist")};
        paths.picturesDir = device.filePath(QStringLiteral("Pictures"));
        // Aborts the run, because QVERIFY returns without a value and so cannot be used in a
        // function that has to return paths.
        if (config && !writeFile(paths.configFiles.first(), *config))
            qFatal("could not write Config.plist");
        return paths;
    }

    // Leaves the bucket out on purpose: containers built from this must fall back to "quor".
    QByteArray goodConfig() const
    {
        return plistBytes(validUrl(), QString::fromLatin1(kApiKey), std::monostate{});
    }

    // Each container in this suite gets these options, so that creating accounts costs little
    // time.
    static AppContainerOptions cheapOptions()
    {
        AppContainerOptions options;
        options.auth = cheapHashing();
        return options;
    }

private slots:
    void initTestCase()
    {
        // Comes first, so that standard locations already point to test folders when a container
        // or profile asks for them.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_backend.isValid());
        QVERIFY(m_sharedDevice.isValid());
        objectstore::ObjectStoreOptions options;
        // The server and the containers must name the same backend folder and the same key, or
        // uploads would not reach the store the containers read from.
        options.backendDir = m_backend.path();
        options.apiKey = kApiKey;
        m_server = std::make_unique<objectstore::ObjectStoreServer>(options);
        m_server->start();
        QVERIFY(m_server->port() > 0);
    }

    // Stops the server while the backend folder still exists; the folder is removed later, with
    // the test object.
    void cleanupTestCase() { m_server.reset(); }

    void configEntries_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("bucket"); // empty: loading fails
        QTest::addColumn<QString>("missingKey");

        // An address that is only parsed and compared here, so nothing needs to answer at it.
        const QString url = QStringLiteral("https://store.example");
        const QString key = QString::fromLatin1(kApiKey);
        QTest::newRow("complete") << plistBytes(url, key, QStringLiteral("rolls")) << "rolls" << "";
        QTest::newRow("binary format") << plistBytes(url, key, QStringLiteral("rolls"), Format::binary) << "rolls" << "";
        // The bucket is optional: left out, empty or of the wrong type, it becomes "quor" and
        // loading still succeeds.
        QTest::newRow("no bucket") << plistBytes(url, key, std::monostate{}) << "quor" << "";
        QTest::newRow("empty bucket") << plistBytes(url, key, QString()) << "quor" << "";
        QTest::newRow("bucket not a text") << plistBytes(url, key, qint64(7)) << "quor" << "";
        // For the required keys a wrong type or an empty text counts as missing, and the error has
        // to name that key.
        QTest::newRow("url a number") << plistBytes(qint64(443), key, std::monostate{}) << "" << "SUPABASE_URL";
        QTest::newRow("url missing") << plistBytes(std::monostate{}, key, std::monostate{}) << "" << "SUPABASE_URL";
        QTest::newRow("key empty") << plistBytes(url, QString(), std::monostate{}) << "" << "SUPABASE_ANON_KEY";
        QTest::newRow("key missing") << plistBytes(url, std::monostate{}, std::monostate{}) << "" << "SUPABASE_ANON_KEY";
        // From here on there is no usable dictionary, so the error names the URL key in each of
        // these rows.
        QTest::newRow("array at the top") << arrayPlist() << "" << "SUPABASE_URL";
        QTest::newRow("not a plist") << QByteArray("SUPABASE_URL=https://x\n") << "" << "SUPABASE_URL";
        // Only the first 120 bytes are kept, which cuts off the closing tags.
        QTest::newRow("truncated xml") << plistBytes(url, key, std::monostate{}).left(120) << "" << "SUPABASE_URL";
        QTest::newRow("empty file") << QByteArray() << "" << "SUPABASE_URL";
    }

    void configEntries()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, bucket);
        QFETCH(QString, missingKey);

        QString error;
        // The path serves to name the file in messages; the content comes from bytes, so no such
        // file has to exist.
        const auto config = AppConfig::fromPlist(bytes, QStringLiteral("/app/Config.plist"), &error);
        if (bucket.isEmpty()) {
            QVERIFY(!config);
            QVERIFY2(error.contains(missingKey), qPrintable(error));
            QVERIFY2(error.contains(QStringLiteral("/app/Config.plist")), qPrintable(error));
            // The message may name the key but must not show its value, as such texts end up in
            // logs and on screens.
            QVERIFY2(!error.contains(QString::fromLatin1(kApiKey)), qPrintable(error));
        } else {
            QVERIFY2(config, qPrintable(error));
            QCOMPARE(config->baseUrl, QStringLiteral("https://store.example"));
            QCOMPARE(config->anonKey, QString::fromLatin1(kApiKey));
            QCOMPARE(config->bucket, bucket);
        }
    }

    void loadReadsTheFirstFileThatExists()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("profile/Config.plist"));
        const QString beside = dir.filePath(QStringLiteral("bin/Config.plist"));
        const QString later = dir.filePath(QStringLiteral("other/Config.plist"));
        QVERIFY(writeFile(beside, plistBytes(QStringLiteral("https://a.example"), QStringLiteral("k"), std::monostate{})));
        QVERIFY(writeFile(later, plistBytes(QStringLiteral("https://b.example"), QStringLiteral("k"), std::monostate{})));
        // The first path does not exist yet and is passed over, so the second file decides:
        // a.example is loaded and b.example is not.
        const auto config = AppConfig::load({missing, beside, later});
        QVERIFY(config);
        QCOMPARE(config->baseUrl, QStringLiteral("https://a.example"));

        // A broken first file is not skipped for a later one.
        QVERIFY(writeFile(missing, QByteArray("<plist><dict><key>")));
        QString error;
        QVERIFY(!AppConfig::load({missing, beside}, &error));
        QVERIFY2(error.contains(missing), qPrintable(error));

        // When none of the files exists the message is a different one from that for a broken
        // file.
        QVERIFY(!AppConfig::load({dir.filePath(QStringLiteral("nowhere/Config.plist"))}, &error));
        QVERIFY2(error.contains(QStringLiteral("no Config.plist found")), qPrintable(error));
    }

    // Start-up that cannot go on yields a message for the caller and no container.
    void unusableConfigurationStopsStartup_data()
    {
        QTest::addColumn<bool>("writeConfig");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");

        // The url column is unused in this row: without a file the caller still learns which key
        // to supply.
        QTest::newRow("no Config.plist") << false << "" << "SUPABASE_URL";
        QTest::newRow("url without scheme") << true << "storage.example.com" << "SUPABASE_URL";
        QTest::newRow("plain http to another host") << true << "http://storage.example.com" << "SUPABASE_URL";
    }

    void unusableConfigurationStopsStartup()
    {
        QFETCH(bool, writeConfig);
        QFETCH(QString, url);
        QFETCH(QString, expected);

        QTemporaryDir device;
        const auto bytes = writeConfig
            ? std::optional(plistBytes(url, QString::fromLatin1(kApiKey), std::monostate{}))
            : std::nullopt;
        const AppPaths paths = profileWith(device, bytes);
        QString error;
        const auto container = AppContainer::create(paths, &error, cheapOptions());
        QVERIFY(!container);
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(!error.contains(QString::fromLatin1(kApiKey)), qPrintable(error));
        // The rejected address must not be repeated in the message either. The row without one is
        // left out, because every string contains the empty string.
        if (!url.isEmpty())
            QVERIFY2(!error.contains(url), qPrintable(error));
    }

    // A profile name becomes a single folder name, so separators and the dot names are refused,
    // while a space is allowed.
    void profileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("default") << "default" << true;
        QTest::newRow("phone 2") << "phone 2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("nested") << "a/b" << false;
        QTest::newRow("escaping") << "../../etc" << false;
        QTest::newRow("backslash") << "a\\b" << false;
    }

    void profileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const auto paths = AppPaths::forProfile(name, m_backend.path());
        QCOMPARE(paths.has_value(), accepted);
        if (accepted) {
            // The accepted name is used unchanged as the last part of the path, so "phone 2" ends
            // in a folder called just that.
            QCOMPARE(QFileInfo(paths->profileDir).fileName(), name);
            QCOMPARE(paths->applicationSupportDir, paths->profileDir + QStringLiteral("/Application Support"));
            // The profile's own file comes first in the search, ahead of whatever else the list
            // holds.
            QCOMPARE(paths->configFiles.first(), paths->profileDir + QStringLiteral("/Config.plist"));
        }
    }

    void foldersAndConfiguration()
    {
        QTemporaryDir device;
        const AppPaths paths = profileWith(device, goodConfig());
        QString error;
        const auto c = AppContainer::create(paths, &error, cheapOptions());
        QVERIFY2(c, qPrintable(error));

        // "quor" is the fallback at work, as goodConfig() names no bucket.
        QCOMPARE(c->config(), (AppConfig{validUrl(), QString::fromLatin1(kApiKey), QStringLiteral("quor")}));
        QCOMPARE(c->stagingDir(), paths.applicationSupportDir + QStringLiteral("/upload_queue"));
        QCOMPARE(c->capturesDir(), paths.cachesDir + QStringLiteral("/captures"));
        // Creating the container has to make both folders, since nothing in profileWith() does.
        QVERIFY(QFileInfo(c->stagingDir()).isDir());
        QVERIFY(QFileInfo(c->capturesDir()).isDir());
        QVERIFY(!QFileInfo::exists(paths.cachesDir + QStringLiteral("/shared")));
        // The queue file lies beside the staging folder, not inside it.
        QCOMPARE(c->queueStore().filePath(), paths.applicationSupportDir + QStringLiteral("/upload_queue.json"));
        QVERIFY(!c->authRepository().currentUid());

        // What the screens reach is this container's own.
        const Services &services = c->services();
        // These compare addresses, not contents: the screens must get the very objects the
        // container owns, not equal copies.
        QCOMPARE(services.auth, &c->authRepository());
        QCOMPARE(services.users, &c->userRepository());
        QCOMPARE(services.groups, &c->groupRepository());
        QCOMPARE(services.photos, &c->photoRepository());
        QCOMPARE(services.uploadQueue, &c->uploadQueueRepository());
        QCOMPARE(services.googleSignIn, &c->googleSignIn());
        QCOMPARE(services.capturesDir, c->capturesDir());
        QCOMPARE(services.applicationSupportDir, paths.applicationSupportDir);
        QCOMPARE(services.backendDir, paths.backendDir);
        QCOMPARE(services.googleServiceInfoFile, c->googleServiceInfoFile());

        const ImageLoaderSettings images = ImageLoader::shared()->settings();
        // 268,435,456 bytes is 256 × 1024 × 1024, or 256 MiB.
        QCOMPARE(images.diskBytes, qint64(268'435'456));
        // 90 days come to 7,776,000,000 ms, which does not fit in 32 bits, so the multiplication
        // starts from a qint64.
        QCOMPARE(images.diskExpiryMs, qint64(90) * 24 * 3600 * 1000);
        QCOMPARE(images.memoryBytes, ImageLoaderSettings::physicalMemoryBytes() / 4);
        // Ten minutes in memory, and below it thirty seconds for a download.
        QCOMPARE(images.memoryExpiryMs, qint64(600'000));
        QCOMPARE(images.downloadTimeoutMs, 30'000);
        QVERIFY2(images.diskFolder.startsWith(paths.cachesDir + QLatin1Char('/')), qPrintable(images.diskFolder));
        QCOMPARE(images.localRoots, (QStringList{paths.applicationSupportDir, paths.cachesDir}));
    }

    // Two profiles on one backend are two phones: the session belongs to the
    // profile, the account to the backend.
    void sessionStaysWithItsProfile()
    {
        QTemporaryDir phoneA;
        QTemporaryDir phoneB;
        const AppPaths pathsA = profileWith(phoneA, goodConfig());
        QString uid;
        {
            // The block ends this container before the same profile is opened again below, so the
            // later session must come from disk. Only the uid is carried out.
            const auto a = AppContainer::create(pathsA, nullptr, cheapOptions());
            QVERIFY(a);
            const auto user = sync(a->authRepository().signUpWithEmail(
                QStringLiteral("Ana"), QStringLiteral("ana@example.com"), QStringLiteral("secret1")));
            QCOMPARE(describe(user), QStringLiteral("ok"));
            uid = user.value().uid;
        }
        const auto b = AppContainer::create(profileWith(phoneB, goodConfig()), nullptr, cheapOptions());
        QVERIFY(b);
        // The second phone starts signed out although the account already exists on the shared
        // backend. Signing in there must then lead to the same uid.
        QVERIFY(!b->authRepository().currentUid());
        const auto signedIn = sync(b->authRepository().signInWithEmail(QStringLiteral("ana@example.com"),
                                                                        QStringLiteral("secret1")));
        QCOMPARE(describe(signedIn), QStringLiteral("ok"));
        QCOMPARE(signedIn.value().uid, uid);

        // Nobody signs in here: the uid has to be restored from the profile folder, and the
        // sign-in on the other phone must not have disturbed it.
        const auto again = AppContainer::create(pathsA, nullptr, cheapOptions());
        QVERIFY(again);
        QCOMPARE(again->authRepository().currentUid(), std::optional(uid));
    }

    // Sign up, make a roll, queue a photo: the scheduler uploads it and the
    // roll's photo stream shows it.
    void endToEnd()
    {
        QTemporaryDir device;
        QString error;
        const auto c = AppContainer::create(profileWith(device, goodConfig()), &error, cheapOptions());
        QVERIFY2(c, qPrintable(error));

        const auto user = sync(c->authRepository().signUpWithEmail(QStringLiteral("Maya"), QStringLiteral("maya@example.com"),
                                                                   QStringLiteral("secret1")));
        QCOMPARE(describe(user), QStringLiteral("ok"));
        QCOMPARE(c->authRepository().currentUid(), std::optional(user.value().uid));

        QList<Group> groups;
        // The callback writes into groups by reference, so the list is declared before the
        // subscription and outlives it.
        auto groupsSub = c->groupRepository().observeMyGroups().subscribe([&](QList<Group> g) { groups = g; });
        const auto roll = sync(c->groupRepository().createGroup(QStringLiteral("Summer"), std::nullopt, std::nullopt));
        QCOMPARE(describe(roll), QStringLiteral("ok"));
        const QString gid = roll.value().id;
        // The stream reports in its own time, so the test polls. The size is tested first, because
        // first() must not be called on an empty list.
        QTRY_VERIFY_WITH_TIMEOUT(groups.size() == 1 && groups.first().id == gid, 20000);
        QCOMPARE(groups.first().name, QStringLiteral("Summer"));

        QList<Photo> photos;
        // Each page replaces the whole list, so the size checked later is that of the latest page
        // and not a running total.
        auto photosSub = c->photoRepository().observePhotos(gid, PhotoFilter::all()).subscribe([&](PhotoPage page) {
            photos = photosOf(page.photos);
        });
        const QString capture = c->capturesDir() + QStringLiteral("/capture.jpg");
        QVERIFY(writeJpeg(capture));
        const auto queued = sync(c->photoRepository().enqueueUpload(gid, QUrl::fromLocalFile(capture),
                                                                    QStringLiteral("Beach"), 1'700'000'000'000));
        QCOMPARE(describe(queued), QStringLiteral("ok"));

        // Nothing here starts the upload by hand; a photo can only appear once the queue has been
        // worked through in the background.
        QTRY_VERIFY_WITH_TIMEOUT(photos.size() == 1, 30000);
        const Photo photo = photos.first();
        QCOMPARE(photo.uploadedBy, user.value().uid);
        QCOMPARE(photo.caption, std::optional(QStringLiteral("Beach")));
        // The image must be served by the store started for this suite, which shows that the file
        // really went through the upload.
        QVERIFY2(photo.imageUrl.startsWith(m_server->baseUrl()), qPrintable(photo.imageUrl));
        QVERIFY(photo.width > 0 && photo.height > 0);
        // The queue row is gone and its staged copy with it.
        QTRY_COMPARE_WITH_TIMEOUT(c->queueStore().rows().size(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(QDir(c->stagingDir()).entryList(QDir::Files).size(), 0, 20000);
    }

    // The last case: the process-wide container lives until the application
    // object goes.
    void sharedIsBuiltOnce()
    {
        // Uses the member folder instead of a local one, because this container outlives the
        // function and would lose its files.
        const AppPaths first = profileWith(m_sharedDevice, goodConfig());
        QString error;
        AppContainer *built = AppContainer::setUpShared(first, &error, cheapOptions());
        QVERIFY2(built, qPrintable(error));
        QCOMPARE(&AppContainer::shared(), built);
        // Code that goes through Services::instance() must reach the same object as code that
        // holds the container.
        QCOMPARE(&Services::instance(), &built->services());

        // Only the profile folder differs. The second call has to return the first container and
        // ignore the new paths, so whoever sets it up first decides.
        AppPaths other = first;
        other.profileDir += QStringLiteral("-other");
        QCOMPARE(AppContainer::setUpShared(other, &error, cheapOptions()), built);
        QCOMPARE(AppContainer::shared().paths().profileDir, first.profileDir);
    }
};

// A core application is enough, since painting into a QImage needs no window, and it supplies the
// event loop that the waits rely on.
QTEST_GUILESS_MAIN(TestAppContainer)
#include "tst_appcontainer.moc"
