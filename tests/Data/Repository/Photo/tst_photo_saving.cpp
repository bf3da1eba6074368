// Saving photos into the pictures folder and preparing shared copies, from the
// real object store on a loopback port.
#include "PhotoFixture.h"

#include <QDir>
#include <QFile>

using namespace brelic;
using namespace brelic::testing;

// Saves stored photo bytes into a pictures folder, copies them to a folder for sharing and hands
// upload requests to a callback, checking results, files and the order of steps. Photo values are
// built in memory and passed straight to the repository, which fetches the bytes from the object
// store. The fixture's log notes downloads, the permission question and additions in order, so
// tests empty it just before the call they examine. The library's answer, the signed-in user, the
// pictures folder and the log are reset before each test, while the group, the stored objects and
// the shared folder carry over.
Q_DECLARE_METATYPE(brelic::PhotoLibrary::Authorization)

namespace {

// 20 971 520 bytes, the largest size that is still accepted.
constexpr qint64 kLimit = 20 * 1024 * 1024;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which fails the comparisons below because the
    // expected images are not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString &dir)
{
    // Hidden files are listed so that a leftover temporary file shows up. Sorting by name gives a
    // fixed order, and a folder that does not exist gives an empty list.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const AppError kNotAllowed = AppError::validation(QStringLiteral("Allow Brelic to add to your photos in Settings"));
const AppError kNotSaved = AppError::unknown(QStringLiteral("Couldn't save to your photos"));

} // namespace

class TestPhotoSaving : public QObject {
    Q_OBJECT

    PhotoFixture f;
    // Set once in initTestCase and needed by photo(), which builds the storage paths from it.
    QString gid;

    // A photo whose full-size object holds bytes (none: no object stored).
    Photo photo(const QString &id, const std::optional<QByteArray> &bytes)
    {
        Photo p;
        p.id = id;
        p.groupId = gid;
        // The paths are fixed from the id given here. Tests that change p.id afterwards still have
        // a path to a stored object, so a refusal must come from the id.
        p.storagePath = schema::fullObject(gid, id);
        p.thumbnailStoragePath = schema::thumbObject(gid, id);
        // Without bytes the photo still carries its path, so the repository has to ask the store
        // to find out that the object is missing.
        if (bytes)
            f.putObject(p.storagePath, *bytes);
        return p;
    }

    QString picture(const QString &name) const { return QDir(f.picturesDir()).filePath(name); }

private slots:
    void initTestCase()
    {
        f.start();
        const QString ana = f.signInAs(QStringLiteral("ana"));
        gid = PhotoFixture::newGroupId();
        // The store lets only members read a roll's photos.
        f.seedGroup(gid, {{ana, QStringLiteral("MEMBER")}});
    }
    void cleanupTestCase() { f.stop(); }

    // Qt Test runs this before every test function and again before every data row.
    void init()
    {
        f.library->answer = PhotoLibrary::Authorization::authorized;
        f.signInAs(QStringLiteral("ana"));
        // The path may hold a folder or, after libraryFailure, a plain file. This call clears the
        // first and QFile::remove the second.
        QDir(f.picturesDir()).removeRecursively();
        QFile::remove(f.picturesDir());
        f.log.take();
    }

    void saveOne()
    {
        const QByteArray bytes = jpegBytes(Qt::red);
        const Photo p = photo(QStringLiteral("one"), bytes);
        f.log.take();
        QCOMPARE(sync(f.repo->downloadToGallery(p)), Result<void>());
        // The bytes are fetched before permission is asked, so the user is not asked about a photo
        // that cannot be had.
        QCOMPARE(f.log.take(), QStringList({QStringLiteral("download ") + p.storagePath, QStringLiteral("authorize"),
                                            QStringLiteral("add Brelic_one.jpg")}));
        QCOMPARE(entries(f.picturesDir()), QStringList({"Brelic_one.jpg"}));
        // The picture is the stored object byte for byte, not a re-encoded image.
        QCOMPARE(readAll(picture(QStringLiteral("Brelic_one.jpg"))), bytes);

        // A second save is a second picture; the first stays as it was.
        QCOMPARE(sync(f.repo->downloadToGallery(p)), Result<void>());
        // The numbered name sorts first because a space comes before a full stop.
        QCOMPARE(entries(f.picturesDir()), QStringList({"Brelic_one 2.jpg", "Brelic_one.jpg"}));
        QCOMPARE(readAll(picture(QStringLiteral("Brelic_one 2.jpg"))), bytes);
    }

    void access_data()
    {
        // The enum can be a column type because it is declared as a metatype at the top.
        QTest::addColumn<PhotoLibrary::Authorization>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("authorized") << PhotoLibrary::Authorization::authorized << true;
        QTest::newRow("limited") << PhotoLibrary::Authorization::limited << true;
        QTest::newRow("denied") << PhotoLibrary::Authorization::denied << false;
        QTest::newRow("restricted") << PhotoLibrary::Authorization::restricted << false;
        // Still undetermined after the question counts as a refusal, just like denied and
        // restricted; limited access is enough to add a picture.
        QTest::newRow("not determined") << PhotoLibrary::Authorization::notDetermined << false;
    }
    void access()
    {
        QFETCH(PhotoLibrary::Authorization, answer);
        QFETCH(bool, saved);
        const Photo p = photo(QStringLiteral("access"), jpegBytes(Qt::blue));
        f.library->answer = answer;
        f.log.take();
        const auto result = sync(f.repo->downloadToGallery(p));
        if (saved) {
            QCOMPARE(result, Result<void>());
            QCOMPARE(entries(f.picturesDir()), QStringList({"Brelic_access.jpg"}));
        } else {
            QCOMPARE(result, Result<void>(kNotAllowed));
            // The image was downloaded first; nothing was added.
            QCOMPARE(f.log.take(), QStringList({QStringLiteral("download ") + p.storagePath, QStringLiteral("authorize")}));
            QCOMPARE(entries(f.picturesDir()), QStringList());
        }
    }

    void failedDownloadNeverAsks()
    {
        const Photo missing = photo(QStringLiteral("missing"), std::nullopt);
        // The download fails first, so the log holds that one entry and no permission question.
        QCOMPARE(sync(f.repo->downloadToGallery(missing)), Result<void>(AppError::photoNotFound()));
        QCOMPARE(f.log.take(), QStringList({QStringLiteral("download ") + missing.storagePath}));

        const Photo p = photo(QStringLiteral("signedout"), jpegBytes(Qt::gray));
        // The object is stored before signing out, so the missing user is the only reason left for
        // the two calls to fail.
        f.signOut();
        f.log.take();
        QCOMPARE(sync(f.repo->downloadToGallery(p)), Result<void>(AppError::notAuthenticated()));
        QCOMPARE(sync(f.repo->prepareForSharing(p)), Result<QUrl>(AppError::notAuthenticated()));
        QVERIFY(!f.log.take().contains(QStringLiteral("authorize")));
        QCOMPARE(entries(f.picturesDir()), QStringList());
    }

    void libraryFailure()
    {
        const Photo p = photo(QStringLiteral("blocked"), jpegBytes(Qt::green));
        // A file where the pictures folder should be.
        QFile blocker(f.picturesDir());
        // Opening for writing creates the file. The path is free because init has removed whatever
        // was there.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The image exists and permission is given, so the failure comes from the adding step,
        // which has its own message.
        QCOMPARE(sync(f.repo->downloadToGallery(p)), Result<void>(kNotSaved));
        QVERIFY(QFileInfo(f.picturesDir()).isFile());
    }

    void saveSeveral()
    {
        // s2 has no stored object, so the batch of four can save three.
        const QList<Photo> four{photo(QStringLiteral("s1"), jpegBytes(Qt::red)),
                                photo(QStringLiteral("s2"), std::nullopt),
                                photo(QStringLiteral("s3"), jpegBytes(Qt::green)),
                                photo(QStringLiteral("s4"), jpegBytes(Qt::blue))};
        QList<QPair<int, int>> progress;
        // The result counts saved photos while progress counts attempts, so it reaches 4 of 4
        // although s2 fails. One failure neither stops the batch nor fails it.
        QCOMPARE(sync(f.repo->downloadAllToGallery(four, [&](int done, int total) { progress.append({done, total}); })),
                 Result<int>(3));
        QCOMPARE(progress, (QList<QPair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
        QCOMPARE(entries(f.picturesDir()), QStringList({"Brelic_s1.jpg", "Brelic_s3.jpg", "Brelic_s4.jpg"}));

        // Every one fails: the failure of the last.
        progress.clear();
        Photo badId = four[0];
        badId.id = QStringLiteral("..");
        // The photo with the bad id comes last so that its error, and not that of the missing
        // object, is the one returned.
        const auto result = sync(f.repo->downloadAllToGallery(
            {four[1], badId}, [&](int done, int total) { progress.append({done, total}); }));
        QVERIFY(!result.isOk());
        QCOMPARE(result.error().kind(), AppError::Kind::unknown);
        QCOMPARE(progress, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));

        progress.clear();
        // An empty batch is a success with 0, unlike a batch in which every photo fails, and
        // progress is not called.
        QCOMPARE(sync(f.repo->downloadAllToGallery({}, [&](int done, int total) { progress.append({done, total}); })),
                 Result<int>(0));
        QVERIFY(progress.isEmpty());
    }

    void sizeLimit_data()
    {
        // The row values must have exactly this type for QFETCH; kLimit + 1 stays a qint64.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exactly 20 MiB") << kLimit << true;
        QTest::newRow("one byte more") << kLimit + 1 << false;
    }
    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        // The filler is not a JPEG, yet the accepted row is saved and shared, so size decides here
        // and the content is not checked as an image.
        const Photo p = photo(QStringLiteral("big"), QByteArray(size, 'j'));
        const auto saved = sync(f.repo->downloadToGallery(p));
        const auto shared = sync(f.repo->prepareForSharing(p));
        if (accepted) {
            QCOMPARE(saved, Result<void>());
            QVERIFY(shared.isOk());
            QCOMPARE(QFileInfo(shared.value().toLocalFile()).size(), size);
        } else {
            const AppError tooLarge = AppError::validation(QStringLiteral("That image is too large"));
            QCOMPARE(saved, Result<void>(tooLarge));
            QCOMPARE(shared, Result<QUrl>(tooLarge));
            // An image over the limit is turned down before permission is asked.
            QVERIFY(!f.log.take().contains(QStringLiteral("authorize")));
        }
        // init does not clear the shared folder, and shareReplacesEarlierCopy expects to find only
        // its own file there.
        QFile::remove(QDir(f.sharedDir()).filePath(QStringLiteral("Brelic_big.jpg")));
    }

    void shareReplacesEarlierCopy()
    {
        const QByteArray first = jpegBytes(Qt::red);
        // A different colour and size make these bytes differ from the first, so reading the file
        // tells which copy it holds.
        const QByteArray second = jpegBytes(Qt::blue, 80, 60);
        const Photo p = photo(QStringLiteral("shared"), first);
        const auto url = sync(f.repo->prepareForSharing(p));
        QVERIFY(url.isOk());
        const QString expected = QDir(f.sharedDir()).filePath(QStringLiteral("Brelic_shared.jpg"));
        QCOMPARE(url.value(), QUrl::fromLocalFile(expected));
        QCOMPARE(readAll(expected), first);

        // Called only to overwrite the stored object under the same path; p stays valid and the
        // returned photo is not needed.
        photo(QStringLiteral("shared"), second);
        QCOMPARE(sync(f.repo->prepareForSharing(p)), Result<QUrl>(QUrl::fromLocalFile(expected)));
        QCOMPARE(readAll(expected), second);
        // Sharing reuses the file name, whereas saving to the pictures folder adds a numbered
        // second file.
        QCOMPARE(entries(f.sharedDir()), QStringList({"Brelic_shared.jpg"}));
    }

    // The id becomes a file name: one that is not a plain segment is refused
    // before anything is downloaded or written.
    void unsafeIdsAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent") << "..";
        QTest::newRow("slash") << "../../escape";
        QTest::newRow("empty") << "";
        QTest::newRow("control") << "a\nb";
    }
    void unsafeIdsAreRefused()
    {
        QFETCH(QString, id);
        // The object is stored under a good id and the id is swapped afterwards, so a download
        // would succeed if the id were not checked.
        Photo p = photo(QStringLiteral("safe"), jpegBytes(Qt::red));
        p.id = id;
        // Listing the fixture's whole file tree also catches a file that lands outside the
        // pictures and shared folders, as "../../escape" might.
        const QStringList before = testing::filesUnder(f.files.path());
        f.log.take();
        QVERIFY(!sync(f.repo->prepareForSharing(p)).isOk());
        QVERIFY(!sync(f.repo->downloadToGallery(p)).isOk());
        // An empty log shows that neither call got as far as a download or the permission
        // question.
        QCOMPARE(f.log.take(), QStringList());
        QCOMPARE(testing::filesUnder(f.files.path()), before);
    }

    void sharedFolderCannotBeCreated()
    {
        const QString blocker = f.files.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The shared folder would lie beneath a regular file, so it cannot be created. The upload
        // callback can stay empty because sharing does not use it.
        FirestorePhotoRepository repo(*f.db, *f.auth, *f.store, *f.library, blocker + QStringLiteral("/shared"), {});
        const auto result = sync(repo.prepareForSharing(photo(QStringLiteral("x"), jpegBytes(Qt::red))));
        QVERIFY(!result.isOk());
        QCOMPARE(result.error().kind(), AppError::Kind::unknown);
        // The file in the way must be left alone, not replaced by a folder.
        QVERIFY(QFileInfo(blocker).isFile());
    }

    void enqueueIsForwarded()
    {
        struct Call {
            QString groupId;
            QUrl url;
            std::optional<QString> caption;
            qint64 capturedAt = 0;
        };
        // The list is shared by pointer, so every copy of the callback appends to the one the test
        // reads.
        auto calls = std::make_shared<QList<Call>>();
        FirestorePhotoRepository repo(
            *f.db, *f.auth, *f.store, *f.library, f.sharedDir(),
            [calls](QString groupId, QUrl url, std::optional<QString> caption, qint64 capturedAt)
                -> QCoro::Task<Result<QString>> {
                // This lambda is a coroutine and reads its capture from the lambda object, which
                // the repository must keep until the task is done; here repo outlives the sync
                // call.
                calls->append({groupId, url, caption, capturedAt});
                co_return QStringLiteral("ROW-1");
            });
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/capture.jpg"));
        // The caption has spaces around it to show that it is passed on untrimmed. The test does
        // not create the file, since only its URL is forwarded.
        QCOMPARE(sync(repo.enqueueUpload(QStringLiteral("g1"), file, QStringLiteral(" hi "), 1234)),
                 Result<QString>(QStringLiteral("ROW-1")));
        QCOMPARE(calls->size(), 1);
        QCOMPARE(calls->first().groupId, QStringLiteral("g1"));
        QCOMPARE(calls->first().url, file);
        QCOMPARE(calls->first().caption, std::optional<QString>(QStringLiteral(" hi ")));
        QCOMPARE(calls->first().capturedAt, 1234);
    }
};

QTEST_GUILESS_MAIN(TestPhotoSaving)
#include "tst_photo_saving.moc"
