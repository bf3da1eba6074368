// Back presses, keys and double clicks through the real app in a window:
// Escape, Alt+Left, the Back key and the mouse's back button go back one step
// from wherever the keyboard is (an open menu closes first, a cover before the
// screen under it); the viewer pages with the arrow keys and the camera has
// the keyboard while it is shown; a double click is one press; library picks
// still being copied when the camera closes reach the roll all the same.
#include "ScreenNames.h"
#include "App/AppContainer.h"
#include "AppUnderTest.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Core/Reactive/Cancellable.h"
#include "Support/GatedFile.h"
#include "Support/Barrier.h"
#include "Support/Pictures.h"
#include "Support/Seed.h"
#include "Support/TestBackend.h"
#include "UI/Root/RootViewModel.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

using namespace brelic;
using brelic::testing::AppUnderTest;
using brelic::testing::GatedFile;
using brelic::testing::sync;
using brelic::testing::TestBackend;
using brelic::testing::WindowDriver;
namespace names = brelic::testing::names;

namespace {

// A back press as a person makes it: a key, or the mouse's back button.
enum class Press { escape, altLeft, backKey, mouseBack };

QByteArray jpeg(QColor colour)
{
    const QImage image = brelic::testing::discPicture(QSize(900, 600), colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Press)

class TestKeysJourney : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackend> m_backend;
    AppUnderTest m_app;
    std::unique_ptr<AppContainer> m_ben;
    WindowDriver *m_ui = nullptr;
    QTemporaryDir m_files;
    Group m_roll;
    QString m_benUid;

    QQuickView *view() const { return m_app.view.get(); }
    QQuickItem *shownItem(const QString &name, QQuickItem *from = nullptr) const
    {
        QQuickItem *item = m_ui->item(name, from);
        return WindowDriver::shown(item) ? item : nullptr;
    }
    int depth() const
    {
        int n = 0;
        while (m_ui->item(names::root::route_ + QString::number(n)))
            ++n;
        return n;
    }
    bool depthIs(int n) const
    {
        return QTest::qWaitFor([&] { return depth() == n; }, 10000);
    }
    QQuickItem *viewer() const
    {
        QQuickItem *loader = m_ui->item(names::roll::viewerLoader);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    bool isWithin(const QQuickItem *item, const QQuickItem *ancestor) const
    {
        for (; item; item = item->parentItem()) {
            if (item == ancestor)
                return true;
        }
        return false;
    }

    void press(Press how)
    {
        switch (how) {
        case Press::escape: QTest::keyClick(view(), Qt::Key_Escape); break;
        case Press::altLeft: QTest::keyClick(view(), Qt::Key_Left, Qt::AltModifier); break;
        case Press::backKey: QTest::keyClick(view(), Qt::Key_Back); break;
        case Press::mouseBack: QTest::mouseClick(view(), Qt::BackButton, {}, QPoint(195, 700)); break;
        }
    }
    // Two clicks as close together as a person makes them: the second one
    // comes once the first one has been handled, and Qt reads the pair as a
    // double click.
    void doubleClick(QQuickItem *item)
    {
        QVERIFY(WindowDriver::shown(item));
        const QPointF at = WindowDriver::settledCentre(item);
        // Through the platform's path, which makes the second press a
        // double click when its time stamp comes soon enough after the first.
        QTest::mouseClick(view(), Qt::LeftButton, {}, at.toPoint());
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        QVERIFY(testing::settled());
        QTest::mouseClick(view(), Qt::LeftButton, {}, at.toPoint());
    }

    // Back to the tab root, then into the roll.
    void openRoll()
    {
        while (depth() > 0) {
            const int n = depth();
            QVariant popped;
            QMetaObject::invokeMethod(view()->rootObject(), "back", Q_RETURN_ARG(QVariant, popped));
            QVERIFY(depthIs(n - 1));
        }
        QVERIFY(m_ui->tap(names::home::rollCard_ + m_roll.id));
        QVERIFY(m_ui->waitFor(names::roll::groupHeader, 15000));
        QVERIFY(depthIs(1));
    }
    void openMembers()
    {
        openRoll();
        QVERIFY(m_ui->tap(names::roll::membersButton));
        QVERIFY(depthIs(2));
        QVERIFY(m_ui->waitFor(names::members::memberRow_ + m_benUid, 15000));
    }
    // The roll's newest photo in the viewer, its bars settled.
    QQuickItem *openViewer()
    {
        openRoll();
        QQuickItem *hero = m_ui->waitFor(
            [&] { return m_ui->find([](QQuickItem *i) { return i->objectName().startsWith(names::roll::hero_); }); },
            30000);
        if (!m_ui->tap(hero))
            return nullptr;
        QQuickItem *more = m_ui->waitFor(names::viewer::moreButton, 15000);
        QQuickItem *shown = viewer();
        if (!more || !shown || !QTest::qWaitFor([&] { return !shown->property("currentId").toString().isEmpty(); }, 15000))
            return nullptr;
        return shown;
    }
    bool viewerClosed() const
    {
        return QTest::qWaitFor([&] { return !m_ui->item(names::roll::viewerLoader); }, 10000);
    }
    // The camera over the roll, past the access prompt the first time.
    QQuickItem *openCamera()
    {
        openRoll();
        if (!m_ui->tap(m_ui->waitFor(names::roll::shutter)))
            return nullptr;
        QQuickItem *flow = m_ui->waitFor(names::camera::cameraFlow);
        if (!flow)
            return nullptr;
        if (shownItem(names::camera::cameraGate, flow) || m_ui->waitFor(names::camera::cameraGate, 2000)) {
            if (!m_ui->tap(m_ui->item(names::camera::gateButton, flow)) || !m_ui->tap(names::camera::allowAccess))
                return nullptr;
        }
        return m_ui->waitFor([&] { return m_ui->item(names::camera::cameraContent, flow); }, 15000) ? flow : nullptr;
    }
    bool cameraClosed() const
    {
        return QTest::qWaitFor([&] { return !m_ui->item(names::camera::cameraFlow); }, 10000);
    }

    // The roll's photos as the database has them, kept up to date.
    int m_photoCount = -1;
    rx::Cancellable m_photos;

private slots:
    void initTestCase()
    {
        qputenv("BRELIC_CAMERA", "fake");
        QVERIFY(m_files.isValid());
        m_backend = std::make_unique<TestBackend>();
        m_ben = m_backend->container(QStringLiteral("ben"));
        const QString started = m_app.start(*m_backend, QStringLiteral("maya"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_ui = m_app.ui.get();
    }

    void cleanupTestCase()
    {
        m_photos.cancel();
        m_app.stop();
        m_ben.reset();
    }

    // A double click on "Next" turns one page, not two.
    void aDoubleClickOnNextTurnsOnePage()
    {
        QVERIFY(m_app.phaseIs(RootViewModel::Phase::onboarding));
        QQuickItem *screen = m_ui->waitFor(names::account::onboardingScreen);
        QVERIFY(screen);
        doubleClick(m_ui->waitFor(names::account::primaryButton));
        QTRY_COMPARE_WITH_TIMEOUT(screen->property("page").toInt(), 1, 5000);
        QVERIFY(m_ui->waitFor(QStringLiteral("mark_1")));
        QCOMPARE(screen->property("page").toInt(), 1);

        QVERIFY(m_ui->tap(names::account::primaryButton));
        QTRY_COMPARE_WITH_TIMEOUT(screen->property("page").toInt(), 2, 5000);
        QVERIFY(m_ui->tap(names::account::primaryButton));
        QVERIFY(m_app.phaseIs(RootViewModel::Phase::auth));
        testing::signUp(*m_app.container, QStringLiteral("Maya"), QStringLiteral("maya@example.com"));
        QVERIFY(m_app.phaseIs(RootViewModel::Phase::home));
    }

    // Maya's roll with three photos through the real queue; Ben is in it.
    void aRollWithPhotosAndAFriend()
    {
        m_roll = testing::createRoll(*m_app.container, QStringLiteral("Lisbon"));
        m_benUid = testing::signUp(*m_ben, QStringLiteral("Ben"), QStringLiteral("ben@example.com"));
        QVERIFY(sync(m_ben->groupRepository().joinByInviteCode(m_roll.inviteCode)).isOk());
        const QList<QColor> colours{QColor(0x7a, 0x4b, 0x2a), QColor(0x2d, 0x5a, 0x7b), QColor(0x8c, 0x6d, 0x1f)};
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < colours.size(); ++i) {
            const QString path = m_files.filePath(QStringLiteral("photo_%1.jpg").arg(i));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(jpeg(colours.at(i)));
            file.close();
            QVERIFY(sync(m_app.container->photoRepository().enqueueUpload(m_roll.id, QUrl::fromLocalFile(path),
                                                                          std::nullopt, now - (3 - i) * 60'000))
                        .isOk());
        }
        m_photos = m_app.container->photoRepository().observePhotos(m_roll.id, PhotoFilter::all()).subscribe(
            [this](PhotoPage page) { m_photoCount = int(page.photos.size()); });
        QVERIFY(QTest::qWaitFor([&] { return m_photoCount == 3; }, 120000));
    }

    // Members over the roll, over the settings, the viewer over the roll: a
    // double click on the back arrow goes back one screen, never two.
    void aDoubleClickOnBackGoesBackOnce_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("members over the roll") << QStringLiteral("members");
        QTest::newRow("members over the settings") << QStringLiteral("settingsMembers");
        QTest::newRow("the viewer over the roll") << QStringLiteral("viewer");
    }
    void aDoubleClickOnBackGoesBackOnce()
    {
        QFETCH(QString, from);
        if (from == QStringLiteral("viewer")) {
            QVERIFY(openViewer());
            QQuickItem *topControls = m_ui->waitFor(names::viewer::topControls);
            doubleClick(m_ui->item(names::viewer::closeButton, topControls));
            QVERIFY(viewerClosed());
            QVERIFY(m_ui->waitFor(names::roll::groupHeader));
            QCOMPARE(depth(), 1);
            return;
        }
        openRoll();
        if (from == QStringLiteral("settingsMembers")) {
            QVERIFY(m_ui->tap(names::roll::settingsButton));
            QVERIFY(depthIs(2));
        }
        const int below = depth();
        const QString opener = from == QStringLiteral("members") ? names::roll::membersButton : names::roll::membersRow;
        QVERIFY(m_ui->tap(m_ui->waitFor(opener)));
        QVERIFY(depthIs(below + 1));
        QQuickItem *top = m_ui->item(names::root::route_ + QString::number(below));
        QVERIFY(m_ui->waitFor([&] { return m_ui->item(names::components::backButton, top); }));
        doubleClick(m_ui->item(names::components::backButton, top));
        QVERIFY(depthIs(below));
        // Nothing more comes of it later.
        QVERIFY(m_ui->waitFor(names::root::route_ + QString::number(below - 1)));
        QCOMPARE(depth(), below);
    }

    // With a menu open, the first back press closes the menu and nothing
    // else; the next one goes back.
    void aBackPressClosesTheMenuFirst_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<Press>("how");
        for (const QString &menu : {QStringLiteral("member"), QStringLiteral("viewer")}) {
            QTest::addRow("%s menu, Escape", qPrintable(menu)) << menu << Press::escape;
            QTest::addRow("%s menu, Alt+Left", qPrintable(menu)) << menu << Press::altLeft;
            QTest::addRow("%s menu, Back key", qPrintable(menu)) << menu << Press::backKey;
            QTest::addRow("%s menu, mouse back button", qPrintable(menu)) << menu << Press::mouseBack;
        }
    }
    void aBackPressClosesTheMenuFirst()
    {
        QFETCH(QString, menu);
        QFETCH(Press, how);
        if (menu == QStringLiteral("member")) {
            openMembers();
            QVERIFY(m_ui->tap(m_ui->item(names::members::menuButton, m_ui->item(names::members::memberRow_ + m_benUid))));
            QVERIFY(m_ui->waitFor(names::members::removeItem));
            press(how);
            QVERIFY(QTest::qWaitFor([&] { return !shownItem(names::members::removeItem); }, 5000));
            QCOMPARE(depth(), 2);
            QVERIFY(shownItem(names::members::memberList));
            press(how);
            QVERIFY(depthIs(1));
            return;
        }
        QQuickItem *shown = openViewer();
        QVERIFY(shown);
        QVERIFY(m_ui->tap(names::viewer::moreButton));
        QQuickItem *moreMenu = m_ui->item(names::viewer::moreMenu);
        QVERIFY(QTest::qWaitFor([&] { return moreMenu->property("shown").toBool(); }, 5000));
        press(how);
        QVERIFY(QTest::qWaitFor([&] { return !moreMenu->property("shown").toBool(); }, 5000));
        QCOMPARE(viewer(), shown);
        press(how);
        QVERIFY(viewerClosed());
        QCOMPARE(depth(), 1);
    }

    // The viewer has the keyboard: the arrow keys page, Escape closes it.
    void theViewerPagesWithTheArrowKeys()
    {
        QQuickItem *shown = openViewer();
        QVERIFY(shown);
        const QString first = shown->property("currentId").toString();
        QTest::keyClick(view(), Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(shown->property("currentId").toString() != first, 5000);
        QTest::keyClick(view(), Qt::Key_Left);
        QTRY_COMPARE_WITH_TIMEOUT(shown->property("currentId").toString(), first, 5000);
        QTest::keyClick(view(), Qt::Key_Escape);
        QVERIFY(viewerClosed());
        QCOMPARE(depth(), 1);
    }

    // The camera has the keyboard while it is shown: Escape closes it.
    void theCameraHasTheKeyboard()
    {
        QQuickItem *flow = openCamera();
        QVERIFY(flow);
        QVERIFY(QTest::qWaitFor([&] { return isWithin(view()->activeFocusItem(), flow); }, 5000));
        QTest::keyClick(view(), Qt::Key_Escape);
        QVERIFY(cameraClosed());
        QCOMPARE(depth(), 1);
    }

    // Library picks still being copied when the camera closes go to the
    // roll all the same, and leave nothing in the captures folder.
    void picksCopiedWhileTheCameraClosesReachTheRoll()
    {
        const int before = m_photoCount;
        GatedFile pick(m_files.filePath(QStringLiteral("gated_pick.jpg")));
        QVERIFY(pick.isValid());

        QQuickItem *flow = openCamera();
        QVERIFY(flow);
        QQuickItem *content = m_ui->item(names::camera::cameraContent, flow);
        auto *model = content->findChild<QObject *>(names::camera::viewfinderModel);
        QVERIFY(model);
        QMetaObject::invokeMethod(model, "stagePicks", Q_ARG(QList<QUrl>, QList<QUrl>{pick.url()}));
        QVERIFY(model->property("staging").toBool());
        QVERIFY(m_ui->tap(m_ui->item(names::camera::closeButton, content)));
        QVERIFY(cameraClosed());

        QVERIFY(pick.release(jpeg(QColor(0x4e, 0x6b, 0x3a))));
        QVERIFY(QTest::qWaitFor([&] { return m_photoCount == before + 1; }, 120000));
        const QDir captures(m_app.container->capturesDir());
        QVERIFY(QTest::qWaitFor([&] { return captures.entryList(QDir::Files).isEmpty(); }, 10000));
    }
};

QTEST_MAIN(TestKeysJourney)
#include "tst_keysjourney.moc"
