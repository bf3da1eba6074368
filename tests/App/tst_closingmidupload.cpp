// Closing the app while a photo uploads, as the app closes: the whole
// container goes while the object store is slow to answer. The real queue
// file, database, accounts and object store; a relay in front of the store
// plays the slow and the failing network.
#include "App/AppContainer.h"
#include "Data/Repository/Schema.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Images/TestImages.h"
#include "Data/Upload/Worker/UploadScheduler.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/NetworkRelay.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace brelic;
using namespace brelic::testing;

class TestClosingMidUpload : public QObject {
    Q_OBJECT

    TestBackend m_backend;

    // The app started on the phone's profile, reaching the store through the relay.
    std::unique_ptr<AppContainer> start(const AppPaths &paths, const NetworkRelay &relay)
    {
        m_backend.writeConfig(paths.configFiles.first(), relay.baseUrl());
        QString error;
        auto app = AppContainer::create(paths, &error, TestBackend::cheapOptions());
        if (!app)
            qFatal("no container: %s", qPrintable(error));
        return app;
    }

private slots:
    // However often the app is closed mid-upload, the photo waits in the
    // queue file with no attempt counted; a real failure still counts; once
    // the network works the photo arrives, once.
    void closingMidUploadCountsNoAttempt()
    {
        NetworkRelay relay(static_cast<quint16>(m_backend.server().port()));
        const AppPaths paths = m_backend.profile(QStringLiteral("phone"));
        auto app = start(paths, relay);
        const auto user = sync(app->authRepository().signUpWithEmail(
            QStringLiteral("Maya"), QStringLiteral("maya@example.com"), QStringLiteral("secret1")));
        QVERIFY(user.isOk());
        const auto roll = sync(app->groupRepository().createGroup(QStringLiteral("Summer"), std::nullopt, std::nullopt));
        QVERIFY(roll.isOk());
        const QString gid = roll.value().id;
        const QString capture = app->capturesDir() + QStringLiteral("/capture.jpg");
        QVERIFY(testimages::writeImage(testimages::quadrants(QSize(1600, 1200)), capture, "jpeg"));
        const QString queueDir = QFileInfo(app->queueStore().filePath()).absolutePath();
        const QString stagingDir = app->stagingDir();

        relay.setMode(NetworkRelay::Mode::stall);
        const auto queued = sync(app->photoRepository().enqueueUpload(gid, QUrl::fromLocalFile(capture),
                                                                      QStringLiteral("Beach"), 1'700'000'000'000));
        QVERIFY(queued.isOk());
        const QString id = queued.value();
        const auto rowIn = [&id](const UploadQueueStore &store) { return store.getById(id).value_or(UploadRow()); };

        for (int close = 1; close <= 6; ++close) {
            if (close > 1) {
                app = start(paths, relay);
                app->uploadScheduler().startIfNeeded(); // as the app does when its window becomes active
            }
            // The thumbnail is on the wire when the app closes.
            const qint64 held = relay.heldBytes();
            QTRY_VERIFY_WITH_TIMEOUT(relay.heldBytes() > held, 60000);
            QCOMPARE(rowIn(app->queueStore()).state, UploadState::uploading);
            app.reset();

            const UploadRow row = rowIn(UploadQueueStore(queueDir));
            QCOMPARE(row.id, id);
            QCOMPARE(row.state, UploadState::queued);
            QCOMPARE(row.attemptCount, qint64(0));
            QCOMPARE(row.errorMessage, std::nullopt);
            QCOMPARE(row.progress, 0.0f);
        }

        relay.setMode(NetworkRelay::Mode::fail);
        app = start(paths, relay);
        app->uploadScheduler().startIfNeeded();
        QTRY_VERIFY_WITH_TIMEOUT(rowIn(app->queueStore()).attemptCount == 1
                                     && rowIn(app->queueStore()).state == UploadState::queued,
                                 60000);
        QVERIFY(!rowIn(app->queueStore()).errorMessage.value_or(QString()).isEmpty());
        app.reset(); // during the pause before the next try
        QCOMPARE(rowIn(UploadQueueStore(queueDir)).attemptCount, qint64(1));
        QCOMPARE(rowIn(UploadQueueStore(queueDir)).state, UploadState::queued);

        relay.setMode(NetworkRelay::Mode::pass);
        app = start(paths, relay);
        app->uploadScheduler().startIfNeeded();
        QTRY_VERIFY_WITH_TIMEOUT(!app->queueStore().getById(id), 60000);
        const auto stored = sync(app->firestore().get(schema::group(gid)));
        QCOMPARE(stored.fields.value(QStringLiteral("photoCount")).toInteger(), qint64(1));
        QCOMPARE(QDir(stagingDir).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestClosingMidUpload)
#include "tst_closingmidupload.moc"
