// One roll from the inside, through the real app in a window: a photo taken
// with the camera (the still-image camera, as on any machine without one),
// reviewed with a caption and uploaded through the real queue to the object
// store; the photo opened full screen and reacted to, and selected by a long
// press that plays a medium impact; the roll renamed in its settings; another
// roll joined by scanning its QR code.
#include "ScreenNames.h"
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
namespace names = brelic::testing::names;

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
        QVERIFY(m_ui->tap(names::home::newRollButton));
        QVERIFY(m_ui->typeInto(names::rolls::nameField, QStringLiteral("Porto")));
        QVERIFY(m_ui->tap(names::rolls::createButton));
        QVERIFY(m_ui->waitFor(names::rolls::chipCode, 15000));
        QVERIFY(m_ui->tap(names::shell::dismissButton)); // "Later" opens the roll
        QQuickItem *name = within(names::roll::groupHeader, names::roll::groupName);
        QVERIFY(name);
        QCOMPARE(textOf(name), QStringLiteral("Porto"));
        QVERIFY(m_ui->waitFor(names::roll::emptyRoll));
        QVERIFY(m_ui->picture(QStringLiteral("AppRollEmpty"), m_ui->waitFor(names::roll::emptyRoll)));
        QQuickItem *shutter = within(names::roll::bottomBar, names::roll::shutter);
        QVERIFY(shutter);
        m_rollPulse = shutter->findChild<QObject *>(QStringLiteral("pulseAnimation"));
        QVERIFY(m_rollPulse);
        QVERIFY(rollPulseRuns());
    }

    // Shutter, camera access, the viewfinder's shutter, a caption, "Share to
    // roll": the photo goes through the queue and lands in the timeline.
    void takeAPhotoIntoTheRoll()
    {
        QVERIFY(m_ui->tap(within(names::roll::bottomBar, names::roll::shutter)));
        QVERIFY(m_ui->waitFor(names::camera::cameraGate));
        QVERIFY(m_ui->picture(QStringLiteral("AppCameraGate"), m_ui->waitFor(names::camera::cameraGate)));
        QVERIFY(m_ui->tap(within(names::camera::cameraGate, names::camera::gateButton)));
        QVERIFY(m_ui->tap(names::camera::allowAccess));
        QQuickItem *shutter = within(names::camera::cameraContent, names::camera::shutter, 15000);
        QVERIFY(shutter);
        QVERIFY(m_ui->picture(QStringLiteral("AppViewfinder"), shutter));
        // The roll's pulse stops under the camera; the viewfinder's own runs.
        QTRY_VERIFY_WITH_TIMEOUT(!rollPulseRuns(), 10000);
        QVERIFY(shutter->findChild<QObject *>(QStringLiteral("pulseAnimation"))->property("running").toBool());
        QVERIFY(m_ui->tap(shutter));

        QVERIFY(m_ui->waitFor(names::camera::reviewScreen, 15000));
        QVERIFY(m_ui->tap(within(names::camera::reviewScreen, names::camera::captionInput)));
        m_ui->typeText(QStringLiteral("Sunset on the river"));
        QVERIFY(m_ui->picture(QStringLiteral("AppReview"), m_ui->waitFor(names::camera::reviewScreen)));
        QVERIFY(m_ui->tap(within(names::camera::reviewScreen, names::camera::shareButton)));
        QVERIFY(QTest::qWaitFor([&] { return !WindowDriver::shown(m_ui->item(names::camera::cameraFlow)); }, 15000));
        QTRY_VERIFY_WITH_TIMEOUT(rollPulseRuns(), 10000);

        // Pending first, then the uploaded photo as the day's hero.
        QQuickItem *hero = m_ui->waitFor([&] { return startingWith(names::roll::hero_); }, 60000);
        QVERIFY(hero);
        m_photoId = hero->objectName().mid(5);
        QVERIFY(QTest::qWaitFor([&] { return !startingWith(names::roll::pending_); }, 20000));
        QVERIFY(m_ui->withText(QStringLiteral("Latest"), hero));
        QVERIFY(m_ui->picture(QStringLiteral("AppRollWithPhoto"), hero));
    }

    void openThePhotoAndReact()
    {
        QVERIFY(m_ui->tap(startingWith(names::roll::hero_)));
        QVERIFY(m_ui->waitFor(names::viewer::zoomable_ + m_photoId, 15000));
        QQuickItem *caption = within(names::viewer::bottomControls, names::viewer::caption);
        QVERIFY(caption);
        QVERIFY(m_ui->withText(QStringLiteral("Sunset on the river"), caption));

        QVERIFY(m_ui->tap(within(names::viewer::bottomControls, names::viewer::reaction_ + QStringLiteral("heart"))));
        QVERIFY(QTest::qWaitFor(
            [&] {
                QQuickItem *chip = within(names::viewer::bottomControls, names::viewer::reaction_ + QStringLiteral("heart"), 100);
                QQuickItem *count = chip ? m_ui->item(names::viewer::count, chip) : nullptr;
                return textOf(count) == QStringLiteral("1");
            },
            15000));

        QVERIFY(m_ui->picture(QStringLiteral("AppViewer"), m_ui->waitFor(names::viewer::zoomable_ + m_photoId)));
        // Nothing pulses under the viewer; the pulse comes back with the roll.
        QTRY_VERIFY_WITH_TIMEOUT(!rollPulseRuns(), 10000);
        QVERIFY(m_ui->tap(within(names::viewer::topControls, names::viewer::closeButton)));
        QVERIFY(QTest::qWaitFor([&] { return !WindowDriver::shown(m_ui->item(names::viewer::pager)); }, 10000));
        QVERIFY(m_ui->waitFor(names::roll::groupHeader));
        QTRY_VERIFY_WITH_TIMEOUT(rollPulseRuns(), 10000);
    }

    // A long press on the photo plays one medium impact, then selects it.
    void longPressPlaysAMediumImpact()
    {
        HapticsRecorder haptics;
        QQuickItem *hero = m_ui->waitFor([&] { return startingWith(names::roll::hero_); });
        QVERIFY(m_ui->hold(hero, [&] { return WindowDriver::shown(m_ui->item(names::roll::selectionBar)); }));
        QCOMPARE(haptics.impacts(), QList<ImpactStyle>{ImpactStyle::medium});
        QVERIFY(m_ui->tap(within(names::roll::selectionBar, names::roll::clearButton)));
        QVERIFY(m_ui->waitFor(names::roll::groupHeader));
        QCOMPARE(haptics.impacts().size(), 1);
    }

    void renameTheRollInItsSettings()
    {
        QVERIFY(m_ui->tap(within(names::roll::groupHeader, names::roll::settingsButton)));
        QVERIFY(m_ui->tap(names::roll::detailsRow));
        // Nor under a pushed screen.
        QTRY_VERIFY_WITH_TIMEOUT(!rollPulseRuns(), 10000);
        QVERIFY(m_ui->picture(QStringLiteral("AppRollSettingsEdit"), m_ui->waitFor(names::shell::dialogCard)));
        QQuickItem *field = within(names::shell::dialogCard, names::roll::nameField);
        QVERIFY(m_ui->tap(field));
        QTest::keyClick(m_app.view.get(), Qt::Key_End);
        m_ui->typeText(QStringLiteral(" nights"));
        QQuickItem *save = m_ui->waitFor([&] {
            QQuickItem *filled = m_ui->item(names::shell::confirmFilledButton);
            return WindowDriver::shown(filled) ? filled : m_ui->item(names::shell::confirmTextButton);
        });
        QVERIFY(m_ui->tap(save));
        QVERIFY(QTest::qWaitFor([&] { return !WindowDriver::shown(m_ui->item(names::shell::dialogCard)); }, 10000));
        QVERIFY(goBack());
        QVERIFY(QTest::qWaitFor(
            [&] { return textOf(within(names::roll::groupHeader, names::roll::groupName, 100)) == QStringLiteral("Porto nights"); },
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
        QVERIFY(m_ui->tap(names::home::inviteCodeButton));
        QVERIFY(m_ui->tap(names::rolls::scanButton));
        // Camera access was given once for this profile.
        QQuickItem *code = m_ui->waitFor(
            [&] {
                QQuickItem *field = m_ui->item(names::rolls::codeField);
                return textOf(field) == bens.inviteCode ? field : nullptr;
            },
            20000);
        QVERIFY2(code, qPrintable(textOf(m_ui->item(names::rolls::codeField))));
        // A scanned code is looked up at once.
        QQuickItem *preview = m_ui->waitFor(names::rolls::previewName, 15000);
        QCOMPARE(textOf(preview), QStringLiteral("Ben's roll"));
        QVERIFY(m_ui->picture(QStringLiteral("AppJoinScanned"), preview));
        QVERIFY(m_ui->tap(names::rolls::joinButton));
        QVERIFY(QTest::qWaitFor(
            [&] { return textOf(within(names::roll::groupHeader, names::roll::groupName, 100)) == QStringLiteral("Ben's roll"); },
            15000));
    }
};

QTEST_MAIN(TestRollJourney)
#include "tst_rolljourney.moc"
