/*
 * Checks how a picked photo enters the upload queue: enqueue() copies the file into a staging
 * folder, saves a row that names the copy, kicks the scheduler and returns the row's id. The order
 * matters, because a saved row must not point to a copy that a crash could lose, and a failure on
 * the way must leave neither row nor copy. The signed-in client and the source photo are shared by
 * all tests, while init() builds a new folder, store and queueing object for each one. Kicks are
 * counted and the clock is fixed, so both can be checked exactly.
 */
#include "Data/Upload/Queue/PhotoUploadQueueing.h"
#include "Support/CheapHashing.h"
#include "Support/DiskSyncLog.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Backend/Auth/AuthClient.h"
#include "Support/FileTree.h"
#include "Support/TaskSync.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace brelic;
using brelic::testing::sync;

using brelic::testing::cheapHashing;

namespace {

// A file that cannot be opened reads as empty, so comparing two results means something only when
// one side is known to have content, as the source photo is.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fixed clock lets createdAt be compared exactly. The last digits are not zero, so a value
// rounded to whole thousands on its way into the row would be noticed.
constexpr qint64 kNow = 1'734'000'000'123;

} // namespace

class TestPhotoUploadQueueing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // All the paths used below lie under this temporary folder, so nothing else can work if it
        // could not be created.
        QVERIFY(m_root.isValid());
        m_auth = std::make_unique<auth::AuthClient>(m_root.filePath(QStringLiteral("backend")),
                                                    m_root.filePath(QStringLiteral("profile")), cheapHashing());
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        m_photo = m_root.filePath(QStringLiteral("picked.jpg"));
        QVERIFY(image.save(m_photo, "JPEG", 90));
    }

    void init()
    {
        // Qt calls init() before each test and each data row, and a new number gives each its own
        // folder. With a shared one the store would load the rows saved by the test before.
        m_support = m_root.filePath(QStringLiteral("support-%1").arg(++m_round));
        m_staging = UploadQueueStore::stagingDirectory(m_support);
        m_store = std::make_unique<UploadQueueStore>(m_support);
        m_kicks = 0;
        m_kickThread = nullptr;
        // The scheduler and the clock are passed in as functions, so no real upload starts and the
        // test can see how often the kick came and on which thread.
        m_queueing = std::make_unique<PhotoUploadQueueing>(
            *m_store, *m_auth, m_staging,
            [this] {
                ++m_kicks;
                m_kickThread = QThread::currentThread();
            },
            [] { return kNow; });
        // The client outlives the tests, and the "signed out" row leaves it without a user, so the
        // sign-in is repeated only when it is needed.
        if (!m_auth->currentUser())
            sync(m_auth->signInAnonymously());
    }

    void queuesAStagedCopy()
    {
        QList<UploadRow> published;
        // Each delivery replaces the list, so after the call it holds the state published last.
        auto sub = m_store->subject().subscribe([&](QList<UploadRow> rows) { published = std::move(rows); });

        const auto result = sync(m_queueing->enqueue(QStringLiteral("G1"), QUrl::fromLocalFile(m_photo),
                                                     QStringLiteral("  Beach day \n"), 1'700'000'000'000));
        QVERIFY(result.isOk());
        const QString id = result.value();
        // The id is a UUID with upper-case letters and without braces; one in lower case would
        // fail here.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(id).hasMatch(),
                 qPrintable(id));

        QCOMPARE(published.size(), 1);
        const UploadRow row = published.first();
        QCOMPARE(row.id, id);
        QCOMPARE(row.groupId, QStringLiteral("G1"));
        QCOMPARE(row.ownerUid, m_auth->currentUser()->uid);
        QCOMPARE(row.caption, std::optional<QString>(QStringLiteral("Beach day")));
        QCOMPARE(row.capturedAt, 1'700'000'000'000);
        QCOMPARE(row.createdAt, kNow);
        QCOMPARE(row.state, UploadState::queued);
        QCOMPARE(row.progress, 0.0f);
        QCOMPARE(row.attemptCount, 0);
        QCOMPARE(row.errorMessage, std::nullopt);
        QCOMPARE(row.remotePhotoId, std::nullopt);

        // The copy: a fresh name ending ".img" in the staging folder, same bytes.
        const QUrl staged(row.localUri);
        QVERIFY(staged.isLocalFile());
        // The name of the copy must not begin with the row's id, so code that needs the file has
        // to follow localUri and cannot build the path from the id.
        const QFileInfo info(staged.toLocalFile());
        QCOMPARE(info.absolutePath(), QDir(m_staging).absolutePath());
        QVERIFY(info.fileName().endsWith(QStringLiteral(".img")));
        QVERIFY(!info.fileName().startsWith(id));
        QCOMPARE(readAll(info.filePath()), readAll(m_photo));
        // Exactly one file may remain, which also shows that the temporary name used while copying
        // is gone.
        QCOMPARE(testing::filesUnder(m_staging), QStringList{info.fileName()});

        // Kept across a restart, scheduler kicked once on this (the GUI) thread.
        QCOMPARE(UploadQueueStore(m_support).rows(), published);
        QCOMPARE(m_kicks, 1);
        QCOMPARE(m_kickThread, QThread::currentThread());
    }

    // Copy and row wait for the disk off the GUI thread, and both survive a
    // crash: the copy's file and the staging folder holding its new name are
    // synced before the row that names it is saved.
    void enqueueIsDurableAndSyncsOffTheGuiThread()
    {
        // Setting up the test may already have synced files, and those entries would blur the
        // order examined below.
        testing::clearDiskSyncs();
        const auto result = sync(m_queueing->enqueue(QStringLiteral("G1"), QUrl::fromLocalFile(m_photo), std::nullopt, 1));
        QVERIFY(result.isOk());
        const QList<testing::DiskSync> syncs = testing::diskSyncs();

        // The log is compared by resolved paths, since a temporary folder can be reached through a
        // symbolic link. canonicalFilePath() is empty for a missing file, so the later isEmpty()
        // check also proves that the copy exists.
        const QString staged = QFileInfo(QUrl(m_store->rows().first().localUri).toLocalFile()).canonicalFilePath();
        const QString folder = QDir(m_staging).canonicalPath();
        const QString queueFolder = QDir(m_support).canonicalPath();
        qsizetype copySynced = -1, folderSynced = -1, queueSynced = -1;
        // Each step counts only after the one before it was found. The log copy, folder, queue
        // gives 0, 1, 2; with folder, copy, queue the early folder sync is ignored, folderSynced
        // stays -1 and the test fails.
        for (qsizetype i = 0; i < syncs.size(); ++i) {
            QVERIFY2(syncs.at(i).thread != QThread::currentThread(), qPrintable(syncs.at(i).path));
            if (syncs.at(i).path == folder && folderSynced < 0 && copySynced >= 0)
                folderSynced = i;
            if (syncs.at(i).path == queueFolder && queueSynced < 0 && folderSynced >= 0)
                queueSynced = i;
            // The copy is synced under a temporary name and then renamed.
            if (syncs.at(i).path.startsWith(folder + QLatin1Char('/')) && copySynced < 0)
                copySynced = i;
        }
        QVERIFY(!staged.isEmpty());
        QVERIFY2(copySynced >= 0, "the staged copy was not synced");
        QVERIFY2(folderSynced > copySynced, "the staging folder was not synced after the copy");
        QVERIFY2(queueSynced > folderSynced, "the queue was not saved after the staging folder was synced");
    }

    void sameFileTwiceGivesTwoRows()
    {
        const auto a = sync(m_queueing->enqueue(QStringLiteral("G1"), QUrl::fromLocalFile(m_photo), std::nullopt, 1));
        const auto b = sync(m_queueing->enqueue(QStringLiteral("G1"), QUrl::fromLocalFile(m_photo), std::nullopt, 1));
        QVERIFY(a.isOk() && b.isOk());
        // Nothing is merged when the same photo is picked again: each call gets its own id, its
        // own copy and its own kick, so removing one copy cannot break the other row.
        QVERIFY(a.value() != b.value());
        QCOMPARE(m_store->rows().size(), 2);
        QVERIFY(m_store->rows().at(0).localUri != m_store->rows().at(1).localUri);
        QCOMPARE(testing::filesUnder(m_staging).size(), 2);
        QCOMPARE(m_kicks, 2);
    }

    void captions_data()
    {
        QTest::addColumn<std::optional<QString>>("given");
        QTest::addColumn<std::optional<QString>>("stored");
        // 139 letters and a space make exactly 140 characters, the longest caption that is kept.
        const QString a140 = QString(139, QLatin1Char('a')) + QLatin1Char(' ');
        // Three emoji of two UTF-16 units each and two joiners make 8 units but one visible
        // character. Of 150 families 140 stay, which is 1120 units, so a cut at 140 units would
        // keep far too little.
        const QString family = QStringLiteral("👩‍👩‍👧");
        QString families;
        for (int i = 0; i < 150; ++i)
            families += family;

        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString()) << std::optional<QString>();
        // The Unicode line separator and the no-break space count as blanks too. A caption of
        // blanks alone is stored as absent, not as an empty text.
        QTest::newRow("spaces and line breaks")
            << std::optional<QString>(QStringLiteral(" \t\n\r\u2028 \u00a0")) << std::optional<QString>();
        QTest::newRow("trimmed") << std::optional<QString>(QStringLiteral("\n  Hi there \t\n"))
                                 << std::optional<QString>(QStringLiteral("Hi there"));
        // Blanks are trimmed before the cut and not again after it, so the space that becomes the
        // 140th character is kept.
        QTest::newRow("200 characters, space at the cut stays")
            << std::optional<QString>(a140 + QString(60, QLatin1Char('b')))
            << std::optional<QString>(a140);
        QTest::newRow("emoji count as one") << std::optional<QString>(families)
                                            << std::optional<QString>(families.left(140 * family.size()));
    }

    void captions()
    {
        QFETCH(std::optional<QString>, given);
        QFETCH(std::optional<QString>, stored);
        QCOMPARE(PhotoUploadQueueing::normalizeCaption(given), stored);
        // The same value goes through enqueue() as well, which shows that the stored row follows
        // the rule tested on the plain function above.
        const auto result = sync(m_queueing->enqueue(QStringLiteral("G"), QUrl::fromLocalFile(m_photo), given, 0));
        QVERIFY(result.isOk());
        QCOMPARE(m_store->getById(result.value())->caption, stored);
    }

    void failuresLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QString unreadable = QStringLiteral("Couldn't read that photo");
        QTest::newRow("signed out") << "signed out" << int(AppError::Kind::notAuthenticated)
                                    << QStringLiteral("You need to be signed in");
        QTest::newRow("missing source") << "missing" << int(AppError::Kind::validation) << unreadable;
        QTest::newRow("folder as source") << "folder" << int(AppError::Kind::validation) << unreadable;
        QTest::newRow("not a file URL") << "remote" << int(AppError::Kind::validation) << unreadable;
        QTest::newRow("staging folder blocked") << "staging" << int(AppError::Kind::unknown) << QString();
        QTest::newRow("queue file unsavable") << "queue" << int(AppError::Kind::unknown) << QString();
    }

    void failuresLeaveNothingBehind()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(QString, message);

        QUrl source = QUrl::fromLocalFile(m_photo);
        std::unique_ptr<UploadQueueStore> otherStore;
        std::unique_ptr<PhotoUploadQueueing> queueing;
        // The checks at the end use this pointer, because the "queue" fault swaps in a different
        // store from the one init() made.
        UploadQueueStore *store = m_store.get();
        if (fault == QLatin1String("signed out")) {
            m_auth->signOut();
        } else if (fault == QLatin1String("missing")) {
            source = QUrl::fromLocalFile(m_root.filePath(QStringLiteral("gone.jpg")));
        } else if (fault == QLatin1String("folder")) {
            source = QUrl::fromLocalFile(m_root.path());
        } else if (fault == QLatin1String("remote")) {
            source = QUrl(QStringLiteral("https://example.com/a.jpg"));
        } else if (fault == QLatin1String("staging")) {
            // The support folder may not exist yet. A plain file is then put where the staging
            // folder belongs, so that folder cannot be created.
            QDir().mkpath(m_support);
            QFile blocker(m_staging);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (fault == QLatin1String("queue")) {
            // The queue's folder vanishes; the staging folder lives elsewhere.
            const QString queueDir = m_root.filePath(QStringLiteral("queue-%1").arg(m_round));
            otherStore = std::make_unique<UploadQueueStore>(queueDir);
            // The store is already open when its folder disappears. Staging still works, so the
            // copy is made first and has to be removed again when saving the row fails.
            QVERIFY(QDir(queueDir).removeRecursively());
            store = otherStore.get();
        }
        queueing = std::make_unique<PhotoUploadQueueing>(*store, *m_auth, m_staging, [this] { ++m_kicks; });
        int deliveries = 0;
        auto sub = store->subject().subscribe([&](QList<UploadRow>) { ++deliveries; });

        const auto result = sync(queueing->enqueue(QStringLiteral("G"), source, QStringLiteral("c"), 0));
        QVERIFY(!result.isOk());
        QCOMPARE(int(result.error().kind()), kind);
        if (!message.isEmpty())
            QCOMPARE(result.error().message(), std::optional<QString>(message));
        QVERIFY(store->rows().isEmpty());
        // The single delivery is the current list sent on subscribing. A row added and then taken
        // back would cause more, so observers must not see the failed attempt at all.
        QCOMPARE(deliveries, 1);
        QCOMPARE(m_kicks, 0);
        // In the "staging" row this path is the blocking file and has no contents to list.
        if (QFileInfo(m_staging).isDir())
            QCOMPARE(testing::filesUnder(m_staging), QStringList());
        // The source belongs to the user, so cleaning up after a failure must remove only the
        // copy.
        QVERIFY(QFile::exists(m_photo));
    }

private:
    // Members are destroyed in reverse order, so the temporary folder is removed last, after the
    // objects that work with files inside it.
    QTemporaryDir m_root;
    std::unique_ptr<auth::AuthClient> m_auth;
    QString m_photo;
    int m_round = 0;
    QString m_support;
    QString m_staging;
    std::unique_ptr<UploadQueueStore> m_store;
    std::unique_ptr<PhotoUploadQueueing> m_queueing;
    int m_kicks = 0;
    QThread *m_kickThread = nullptr;
};

// No GUI application is needed, since QImage can create and save the test photo without one.
QTEST_GUILESS_MAIN(TestPhotoUploadQueueing)
#include "tst_photouploadqueueing.moc"
