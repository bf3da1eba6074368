// One roll from the inside, through the real app in a window: a photo taken
// with the camera (the still-image camera, as on any machine without one),
// reviewed with a caption and uploaded through the real queue to the object
// store; the photo opened full screen and reacted to, and selected by a long
// press that plays a medium impact; the roll renamed in its settings; another
// roll joined by scanning its QR code.
#include "App/AppContainer.h"
#include "AppUnderTest.h"
#include "Core/InviteCodes.h"
#include "Device/Haptics/Haptics.h"
#include "Support/Seed.h"
#include "Support/TestBackend.h"
#include "UI/Root/RootViewModel.h"

#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace brelic;
using brelic::testing::AppUnderTest;
using brelic::testing::sync;
using brelic::testing::TestBackend;
using brelic::testing::WindowDriver;

class TestRollJourney : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackend> m_backend;
    AppUnderTest m_app;
    std::unique_ptr<AppContainer> m_ben;
    WindowDriver *m_ui = nullptr;
    QString m_photoId;
    // The roll screen's shutter pulse.
    QPointer<QObject> m_rollPulse;

    bool rollPulseRuns() const { return m_rollPulse && m_rollPulse->property("running").toBool(); }

    // `name` inside the shown item called `parent`.
    QQuickItem *within(const QString &parent, const QString &name, int timeoutMs = 10000)
    {
        return m_ui->within(parent, name, timeoutMs);
    }
    QQuickItem *startingWith(const QString &prefix, QQuickItem *from = nullptr)
    {
        return m_ui->find([&prefix](QQuickItem *i) { return i->objectName().startsWith(prefix); }, from);
    }
    bool goBack()
    {
        QVariant popped;
        QMetaObject::invokeMethod(m_app.view->rootObject(), "back", Q_RETURN_ARG(QVariant, popped));
        return popped.toBool();
    }
    QString textOf(QQuickItem *item) const { return item ? item->property("text").toString() : QString(); }

private slots:
    void initTestCase()
    {
        // The same camera on every machine, whether it has one or not.
        qputenv("BRELIC_CAMERA", "fake");
        m_backend = std::make_unique<TestBackend>();
        m_ben = m_backend->container(QStringLiteral("ben"));
        const QString started = m_app.start(*m_backend, QStringLiteral("maya"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_ui = m_app.ui.get();
        QVERIFY(m_app.passIntroduction());
        testing::signUp(*m_app.container, QStringLiteral("Maya"), QStringLiteral("maya@example.com"));
        QVERIFY(m_app.phaseIs(RootViewModel::Phase::home));
        testing::signUp(*m_ben, QStringLiteral("Ben"), QStringLiteral("ben@example.com"));
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_ben.reset();
    }

    void makeARollAndOpenIt()
    {
        QVERIFY(m_ui->tap(QStringLiteral("newRollButton")));
        QVERIFY(m_ui->typeInto(QStringLiteral("nameField"), QStringLiteral("Porto")));
        QVERIFY(m_ui->tap(QStringLiteral("createButton")));
        QVERIFY(m_ui->waitFor(QStringLiteral("chipCode"), 15000));
        QVERIFY(m_ui->tap(QStringLiteral("dismissButton"))); // "Later" opens the roll
        QQuickItem *name = within(QStringLiteral("groupHeader"), QStringLiteral("groupName"));
        QVERIFY(name);
        QCOMPARE(textOf(name), QStringLiteral("Porto"));
        QVERIFY(m_ui->waitFor(QStringLiteral("emptyRoll")));
        QVERIFY(m_ui->picture(QStringLiteral("AppRollEmpty"), m_ui->waitFor(QStringLiteral("emptyRoll"))));
        QQuickItem *shutter = within(QStringLiteral("bottomBar"), QStringLiteral("shutter"));
        QVERIFY(shutter);
        m_rollPulse = shutter->findChild<QObject *>(QStringLiteral("pulseAnimation"));
        QVERIFY(m_rollPulse);
        QVERIFY(rollPulseRuns());
    }

    // Shutter, camera access, the viewfinder's shutter, a caption, "Share to
    // roll": the photo goes through the queue and lands in the timeline.
    void takeAPhotoIntoTheRoll()
    {
        QVERIFY(m_ui->tap(within(QStringLiteral("bottomBar"), QStringLiteral("shutter"))));
        QVERIFY(m_ui->waitFor(QStringLiteral("cameraGate")));
        QVERIFY(m_ui->picture(QStringLiteral("AppCameraGate"), m_ui->waitFor(QStringLiteral("cameraGate"))));
        QVERIFY(m_ui->tap(within(QStringLiteral("cameraGate"), QStringLiteral("gateButton"))));
        QVERIFY(m_ui->tap(QStringLiteral("allowAccess")));
        QQuickItem *shutter = within(QStringLiteral("cameraContent"), QStringLiteral("shutter"), 15000);
        QVERIFY(shutter);
        QVERIFY(m_ui->picture(QStringLiteral("AppViewfinder"), shutter));
        // The roll's pulse stops under the camera; the viewfinder's own runs.
        QTRY_VERIFY_WITH_TIMEOUT(!rollPulseRuns(), 10000);
        QVERIFY(shutter->findChild<QObject *>(QStringLiteral("pulseAnimation"))->property("running").toBool());
        QVERIFY(m_ui->tap(shutter));

        QVERIFY(m_ui->waitFor(QStringLiteral("reviewScreen"), 15000));
        QVERIFY(m_ui->tap(within(QStringLiteral("reviewScreen"), QStringLiteral("captionInput"))));
        m_ui->typeText(QStringLiteral("Sunset on the river"));
        QVERIFY(m_ui->picture(QStringLiteral("AppReview"), m_ui->waitFor(QStringLiteral("reviewScreen"))));
        QVERIFY(m_ui->tap(within(QStringLiteral("reviewScreen"), QStringLiteral("shareButton"))));
        QVERIFY(QTest::qWaitFor([&] { return !WindowDriver::shown(m_ui->item(QStringLiteral("cameraFlow"))); }, 15000));
        QTRY_VERIFY_WITH_TIMEOUT(rollPulseRuns(), 10000);

        // Pending first, then the uploaded photo as the day's hero.
        QQuickItem *hero = m_ui->waitFor([&] { return startingWith(QStringLiteral("hero_")); }, 60000);
        QVERIFY(hero);
        m_photoId = hero->objectName().mid(5);
        QVERIFY(QTest::qWaitFor([&] { return !startingWith(QStringLiteral("pending_")); }, 20000));
        QVERIFY(m_ui->withText(QStringLiteral("Latest"), hero));
        QVERIFY(m_ui->picture(QStringLiteral("AppRollWithPhoto"), hero));
    }

    void openThePhotoAndReact()
    {
        QVERIFY(m_ui->tap(startingWith(QStringLiteral("hero_"))));
        QVERIFY(m_ui->waitFor(QStringLiteral("zoomable_") + m_photoId, 15000));
        QQuickItem *caption = within(QStringLiteral("bottomControls"), QStringLiteral("caption"));
        QVERIFY(caption);
        QVERIFY(m_ui->withText(QStringLiteral("Sunset on the river"), caption));

        QVERIFY(m_ui->tap(within(QStringLiteral("bottomControls"), QStringLiteral("reaction_heart"))));
        QVERIFY(QTest::qWaitFor(
            [&] {
                QQuickItem *chip = within(QStringLiteral("bottomControls"), QStringLiteral("reaction_heart"), 100);
                QQuickItem *count = chip ? m_ui->item(QStringLiteral("count"), chip) : nullptr;
                return textOf(count) == QStringLiteral("1");
            },
            15000));

        QVERIFY(m_ui->picture(QStringLiteral("AppViewer"), m_ui->waitFor(QStringLiteral("zoomable_") + m_photoId)));
        // Nothing pulses under the viewer; the pulse comes back with the roll.
        QTRY_VERIFY_WITH_TIMEOUT(!rollPulseRuns(), 10000);
        QVERIFY(m_ui->tap(within(QStringLiteral("topControls"), QStringLiteral("closeButton"))));
        QVERIFY(QTest::qWaitFor([&] { return !WindowDriver::shown(m_ui->item(QStringLiteral("pager"))); }, 10000));
        QVERIFY(m_ui->waitFor(QStringLiteral("groupHeader")));
        QTRY_VERIFY_WITH_TIMEOUT(rollPulseRuns(), 10000);
    }

    // A long press on the photo plays one medium impact, then selects it.
    void longPressPlaysAMediumImpact()
    {
        HapticsRecorder haptics;
        QQuickItem *hero = m_ui->waitFor([&] { return startingWith(QStringLiteral("hero_")); });
        QVERIFY(m_ui->hold(hero, [&] { return WindowDriver::shown(m_ui->item(QStringLiteral("selectionBar"))); }));
        QCOMPARE(haptics.impacts(), QList<ImpactStyle>{ImpactStyle::medium});
        QVERIFY(m_ui->tap(within(QStringLiteral("selectionBar"), QStringLiteral("clearButton"))));
        QVERIFY(m_ui->waitFor(QStringLiteral("groupHeader")));
        QCOMPARE(haptics.impacts().size(), 1);
    }

    void renameTheRollInItsSettings()
    {
        QVERIFY(m_ui->tap(within(QStringLiteral("groupHeader"), QStringLiteral("settingsButton"))));
        QVERIFY(m_ui->tap(QStringLiteral("detailsRow")));
        // Nor under a pushed screen.
        QTRY_VERIFY_WITH_TIMEOUT(!rollPulseRuns(), 10000);
        QVERIFY(m_ui->picture(QStringLiteral("AppRollSettingsEdit"), m_ui->waitFor(QStringLiteral("dialogCard"))));
        QQuickItem *field = within(QStringLiteral("dialogCard"), QStringLiteral("nameField"));
        QVERIFY(m_ui->tap(field));
        QTest::keyClick(m_app.view.get(), Qt::Key_End);
        m_ui->typeText(QStringLiteral(" nights"));
        QQuickItem *save = m_ui->waitFor([&] {
            QQuickItem *filled = m_ui->item(QStringLiteral("confirmFilledButton"));
            return WindowDriver::shown(filled) ? filled : m_ui->item(QStringLiteral("confirmTextButton"));
        });
        QVERIFY(m_ui->tap(save));
        QVERIFY(QTest::qWaitFor([&] { return !WindowDriver::shown(m_ui->item(QStringLiteral("dialogCard"))); }, 10000));
        QVERIFY(goBack());
        QVERIFY(QTest::qWaitFor(
            [&] { return textOf(within(QStringLiteral("groupHeader"), QStringLiteral("groupName"), 100)) == QStringLiteral("Porto nights"); },
            10000));
        QTRY_VERIFY_WITH_TIMEOUT(rollPulseRuns(), 10000);
    }

    // Ben shows his roll's QR code; Maya scans it from the join screen and joins.
    void joinAnotherRollByItsCode()
    {
        const Group bens = testing::createRoll(*m_ben, QStringLiteral("Ben's roll"));
        qputenv("BRELIC_FAKE_QR", InviteCodes::joinLink(bens.inviteCode).toUtf8());

        while (goBack()) {
        }
        QVERIFY(m_ui->tap(QStringLiteral("inviteCodeButton")));
        QVERIFY(m_ui->tap(QStringLiteral("scanButton")));
        // Camera access was given once for this profile.
        QQuickItem *code = m_ui->waitFor(
            [&] {
                QQuickItem *field = m_ui->item(QStringLiteral("codeField"));
                return textOf(field) == bens.inviteCode ? field : nullptr;
            },
            20000);
        QVERIFY2(code, qPrintable(textOf(m_ui->item(QStringLiteral("codeField")))));
        // A scanned code is looked up at once.
        QQuickItem *preview = m_ui->waitFor(QStringLiteral("previewName"), 15000);
        QCOMPARE(textOf(preview), QStringLiteral("Ben's roll"));
        QVERIFY(m_ui->picture(QStringLiteral("AppJoinScanned"), preview));
        QVERIFY(m_ui->tap(QStringLiteral("joinButton")));
        QVERIFY(QTest::qWaitFor(
            [&] { return textOf(within(QStringLiteral("groupHeader"), QStringLiteral("groupName"), 100)) == QStringLiteral("Ben's roll"); },
            15000));
    }
};

QTEST_MAIN(TestRollJourney)
#include "tst_rolljourney.moc"
