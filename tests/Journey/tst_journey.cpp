// One person's way through the real app: the composition root on a temporary
// backend with the object store on loopback, the real root view in a window,
// driven by taps and typing on named items. A second launch of the real
// `brelic` executable hands a roll link to this running window.
#include "ScreenNames.h"
#include "App/AppContainer.h"
#include "App/Launch/AppLaunch.h"
#include "AppUnderTest.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Device/Links/AppInstance.h"
#include "Support/Seed.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Root/RootViewModel.h"
#include "UI/Shell/Navigation.h"
#include "UI/Shell/Sharing.h"

#include <QDir>
#include <QJSValue>
#include <QMetaEnum>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace brelic;
using brelic::testing::AppUnderTest;
using brelic::testing::TestBackend;
using brelic::testing::WindowDriver;
namespace names = brelic::testing::names;

namespace {

const QString kProfile = QStringLiteral("journey");

} // namespace

class TestJourney : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackend> m_backend;
    AppUnderTest m_app;
    AppContainer *m_container = nullptr;
    RootViewModel *m_root = nullptr;
    QQuickView *m_view = nullptr;

    WindowDriver *m_ui = nullptr;
    // The roll the routes open, made once Maya is signed in.
    Group m_roll;

    QQuickItem *item(const QString &name) { return m_ui->item(name); }
    QQuickItem *waitFor(const QString &name) { return m_ui->waitFor(name); }
    bool tap(const QString &name) { return m_ui->tap(name); }
    void typeText(const QString &text) { m_ui->typeText(text); }
    bool typeInto(const QString &fieldName, const QString &text) { return m_ui->typeInto(fieldName, text); }
    bool phaseIs(RootViewModel::Phase phase) const { return m_app.phaseIs(phase); }
    // What Escape, Alt+Left and the mouse's back button run. QTest's key
    // events skip Qt's shortcut map, and its back-button clicks leave its own
    // button state behind, so the journey calls it directly.
    bool goBack()
    {
        QVariant popped;
        QMetaObject::invokeMethod(m_view->rootObject(), "back", Q_RETURN_ARG(QVariant, popped));
        return popped.toBool();
    }
    // The window once it rests, with the item called `subject` fully shown.
    bool shot(const QString &name, const QString &subject = {})
    {
        return m_ui->picture(name, subject.isEmpty() ? nullptr : waitFor(subject));
    }

    // How many clearly red pixels the window draws inside the item `name`.
    int redPixels(const QString &name)
    {
        QQuickItem *target = waitFor(name);
        if (!target)
            return 0;
        const QImage window = m_view->grabWindow();
        const qreal ratio = window.devicePixelRatio();
        const QRect rect = QRectF(target->mapRectToScene(target->boundingRect()).topLeft() * ratio,
                                  target->size() * ratio).toAlignedRect().intersected(window.rect());
        int red = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = window.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        }
        return red;
    }

    // The named items a route frame holds: the screen it shows.
    static QString screensIn(const QQuickItem *route)
    {
        QStringList names;
        if (route) {
            for (const QQuickItem *child : route->childItems()) {
                if (!child->objectName().isEmpty())
                    names.append(child->objectName());
            }
        }
        return names.isEmpty() ? QStringLiteral("nothing named") : names.join(QStringLiteral(", "));
    }

    static void writeGoogleConfig(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CLIENT_ID</key><string>1-journey.apps.googleusercontent.com</string></dict></plist>\n");
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<TestBackend>();
        const QString started = m_app.start(*m_backend, kProfile, [](const AppPaths &paths) {
            writeGoogleConfig(
                QFileInfo(paths.configFiles.first()).dir().filePath(QStringLiteral("GoogleService-Info.plist")));
        });
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_container = m_app.container;
        m_root = m_app.root.get();
        m_view = m_app.view.get();
        m_ui = m_app.ui.get();
        QImage loading = m_view->grabWindow();
        if (m_root->phase() == RootViewModel::Phase::loading) {
            QDir().mkpath(QStringLiteral(BRELIC_SHOTS_DIR));
            loading.save(QStringLiteral(BRELIC_SHOTS_DIR "/AppLoading.png"));
        }
    }

    // A binding loop anywhere on the way (the share panel had one) fails the step.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop"))); }
    void cleanupTestCase() { m_app.stop(); }

    void introductionThenSignUp()
    {
        QVERIFY(phaseIs(RootViewModel::Phase::onboarding));
        QVERIFY(shot(QStringLiteral("AppOnboarding1"), QStringLiteral("page_0")));
        QVERIFY(tap(names::account::primaryButton));
        QVERIFY(shot(QStringLiteral("AppOnboarding2"), QStringLiteral("page_1")));
        QVERIFY(tap(names::account::primaryButton));
        QVERIFY(shot(QStringLiteral("AppOnboarding3"), QStringLiteral("page_2")));
        QVERIFY(tap(names::account::primaryButton)); // Get started
        QVERIFY(phaseIs(RootViewModel::Phase::auth));
        QVERIFY(waitFor(names::account::guestButton));
        QVERIFY(shot(QStringLiteral("AppSignIn"), names::account::guestButton));

        QVERIFY(tap(names::account::useEmailButton));
        QVERIFY(tap(names::account::modeSwitch));
        QVERIFY(typeInto(names::account::nameField, QStringLiteral("Maya")));
        QVERIFY(typeInto(names::account::emailField, QStringLiteral("maya@example.com")));
        QVERIFY(typeInto(names::account::passwordField, QStringLiteral("correct horse")));
        QVERIFY(shot(QStringLiteral("AppSignUp"), names::account::submitButton));
        QVERIFY(tap(names::account::submitButton));
        QVERIFY(phaseIs(RootViewModel::Phase::home));
        QVERIFY(waitFor(names::root::tabBar));
        QVERIFY(shot(QStringLiteral("AppShellHome"), names::root::homeTabScreen));
    }

    void tabsAndRoutes()
    {
        for (const QString &tab : {QStringLiteral("Camera"), QStringLiteral("Activity"), QStringLiteral("You"),
                                   QStringLiteral("Home")}) {
            QVERIFY(tap(names::shell::tab_ + tab));
            QVERIFY(shot(QStringLiteral("AppShell") + tab, names::root::tabContent));
            if (tab == QStringLiteral("You"))
                QVERIFY2(redPixels(names::profile::credit) > 20, "the credit's heart is not drawn in colour");
        }
        // Back does nothing on the tab root; a pushed screen covers the tab bar.
        QTest::keyClick(m_view, Qt::Key_Escape);
        QVERIFY(item(names::root::tabBar)->isVisible());
    }

    // A dialog and a snackbar over the shell; the share sheet over the dialog,
    // and closing the sheet leaves the dialog in place.
    void overlaysAndShareSheet()
    {
        QObject *overlays = m_view->rootObject()->property("overlays").value<QObject *>();
        QVERIFY(overlays);
        QMetaObject::invokeMethod(overlays, "confirmDialog", Q_ARG(QString, QStringLiteral("Remove Sam?")),
                                  Q_ARG(QString, QStringLiteral("Sam will lose access to this roll.")),
                                  Q_ARG(QString, QStringLiteral("Remove")), Q_ARG(QString, QStringLiteral("Cancel")),
                                  Q_ARG(QJSValue, QJSValue()));
        QMetaObject::invokeMethod(overlays, "snack", Q_ARG(QString, QStringLiteral("Copied the invite code")));
        QVERIFY(waitFor(names::shell::dialogCard));
        QVERIFY(shot(QStringLiteral("AppConfirmWithSnackbar"), names::shell::dialogCard));

        brelic::ui::Sharing::shareInvite(QStringLiteral("Ski Trip"), QStringLiteral("ABC234"),
                                         QStringLiteral("https://brelic.app/join/ABC234"));
        QVERIFY(waitFor(names::shell::sharePanel));
        QVERIFY(shot(QStringLiteral("AppSharePanelOverDialog"), names::shell::sharePanel));
        QVERIFY(tap(names::shell::shareClose));
        QVERIFY(QTest::qWaitFor([&] { return !item(names::shell::systemDim)->isVisible(); }, 5000));
        QVERIFY(overlays->property("hasDialog").toBool());
        // Back is blocked while the dialog shows.
        QVERIFY(!goBack());
        QVERIFY(overlays->property("hasDialog").toBool());
        QMetaObject::invokeMethod(overlays, "closeDialog");
    }

    // A second launch of the same profile hands its link to this window,
    // which opens the roll on top of the home tab; back returns.
    void secondLaunchForwardsALink()
    {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_app.dataHome());
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(BRELIC_APP), {QStringLiteral("--profile"), kProfile, QStringLiteral("--backend"),
                                                  m_backend->backendDir(), QStringLiteral("quor://group/roll42")});
        // The running window answers from this thread's event loop.
        QVERIFY(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        QVERIFY(waitFor(QStringLiteral("route_0")));
        QVERIFY2(m_ui->within(QStringLiteral("route_0"), names::root::groupScreen),
                 qPrintable(QStringLiteral("the link shows ") + screensIn(item(QStringLiteral("route_0")))));
        QVERIFY(!item(names::root::tabBar)->isVisible());
        QVERIFY(shot(QStringLiteral("AppPushedRoute"), QStringLiteral("route_0")));
        QVERIFY(goBack());
        QVERIFY(QTest::qWaitFor([&] { return !item(QStringLiteral("route_0")); }, 5000));
        QVERIFY(waitFor(names::root::tabBar));
    }

    // Every route kind the navigator can push shows its own screen, with the
    // roll, invite code or nothing it carries.
    void everyRouteShowsItsScreen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("screen");
        using Kind = ui::Route::Kind;
        const QMap<Kind, QString> screens{
            {Kind::joinGroup, names::root::joinGroupScreen},
            {Kind::group, names::root::groupScreen},
            {Kind::groupSettings, names::root::groupSettingsScreen},
            {Kind::members, names::root::membersScreen},
            {Kind::createGroup, names::root::createGroupScreen},
        };
        const QMetaEnum kinds = QMetaEnum::fromType<Kind>();
        for (int i = 0; i < kinds.keyCount(); ++i) {
            const auto kind = static_cast<Kind>(kinds.value(i));
            QVERIFY2(screens.contains(kind), kinds.key(i));
            QTest::newRow(kinds.key(i)) << kinds.value(i) << screens.value(kind);
        }
    }
    void everyRouteShowsItsScreen()
    {
        QFETCH(int, kind);
        QFETCH(QString, screen);
        if (m_roll.id.isEmpty())
            m_roll = testing::createRoll(*m_container, QStringLiteral("Routes"));
        std::optional<QString> payload = m_roll.id;
        if (kind == int(ui::Route::Kind::joinGroup))
            payload = m_roll.inviteCode;
        else if (kind == int(ui::Route::Kind::createGroup))
            payload = std::nullopt;

        auto *nav = qobject_cast<ui::AppNavigator *>(
            waitFor(names::root::mainShell)->property("navigator").value<QObject *>());
        QVERIFY(nav);
        nav->setPath({ui::Route{static_cast<ui::Route::Kind>(kind), payload}});
        QQuickItem *route = waitFor(QStringLiteral("route_0"));
        QVERIFY(route);
        QVERIFY2(m_ui->within(QStringLiteral("route_0"), screen), qPrintable(QStringLiteral("the route shows ") + screensIn(route)));

        nav->setPath({});
        QVERIFY(QTest::qWaitFor([&] { return !item(QStringLiteral("route_0")); }, 10000));
        QVERIFY(waitFor(names::root::tabBar));
    }

    // A roll's screen is kept made on the tabs and handed the roll that is
    // opened; each roll opened in turn gets a new one showing that roll.
    void rollsOpenOnScreensMadeAhead()
    {
        QQuickItem *shell = waitFor(names::root::mainShell);
        auto *nav = qobject_cast<ui::AppNavigator *>(shell->property("navigator").value<QObject *>());
        QVERIFY(nav);
        QQuickItem *previous = nullptr;
        for (const QString &name : {QStringLiteral("Lisbon"), QStringLiteral("Kyoto")}) {
            const Group roll = testing::createRoll(*m_container, name);
            QQuickItem *ahead = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (ahead = shell->property("spareRoll").value<QQuickItem *>()); }, 15000));
            QVERIFY(ahead != previous);
            QVERIFY(!ahead->isVisible());
            nav->setPath({ui::Route{ui::Route::Kind::group, roll.id}});
            QVERIFY(waitFor(QStringLiteral("route_0")));
            QQuickItem *screen = m_ui->within(QStringLiteral("route_0"), names::root::groupScreen);
            QCOMPARE(screen, ahead);
            QVERIFY(QTest::qWaitFor([&] {
                QQuickItem *title = m_ui->within(names::roll::groupHeader, names::roll::groupName, 100);
                return title && title->property("text").toString() == name;
            }, 10000));
            previous = ahead;
            QVERIFY(goBack());
            QVERIFY(QTest::qWaitFor([&] { return !item(QStringLiteral("route_0")); }, 10000));
        }
    }

    void signOutThenSignIn()
    {
        // From the "You" tab, as a person signs out.
        QVERIFY(tap(names::shell::tab_ + QStringLiteral("You")));
        QVERIFY(tap(names::profile::signOutButton));
        QVERIFY(phaseIs(RootViewModel::Phase::auth));

        // The Google sheet, cancelled: an inline error, still signed out.
        QVERIFY(tap(names::account::googleButton));
        if (!waitFor(names::shell::accountChooser)) {
            QQuickItem *shown = item(names::account::authError);
            QFAIL(qPrintable(QStringLiteral("no account chooser; inline error: ")
                             + (shown && shown->isVisible() ? shown->property("message").toString() : QStringLiteral("none"))));
        }
        QVERIFY(shot(QStringLiteral("AppGoogleChooser"), names::shell::accountChooser));
        QVERIFY(tap(names::shell::chooserCancel));
        QQuickItem *error = waitFor(names::account::authError);
        QVERIFY(error);
        QCOMPARE(error->property("message").toString(), QStringLiteral("Sign-in cancelled"));
        QCOMPARE(m_root->phase(), RootViewModel::Phase::auth);

        QVERIFY(tap(names::account::useEmailButton));
        QVERIFY(typeInto(names::account::emailField, QStringLiteral("maya@example.com")));
        QVERIFY(tap(names::account::forgotPassword));
        QObject *overlays = m_view->rootObject()->property("overlays").value<QObject *>();
        QVERIFY(QTest::qWaitFor([&] { return overlays->property("hasSnackbar").toBool(); }, 10000));
        QCOMPARE(overlays->property("snackbar").toString(), QStringLiteral("Check your inbox for a reset link"));
        QVERIFY(shot(QStringLiteral("AppResetSnackbar"), names::account::forgotPassword));
        QVERIFY(typeInto(names::account::passwordField, QStringLiteral("wrong password")));
        QVERIFY(tap(names::account::submitButton));
        QVERIFY(waitFor(names::account::authError));
        QVERIFY(shot(QStringLiteral("AppSignInError"), names::account::authError));
        QVERIFY(tap(names::account::passwordField));
        QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("correct horse"));
        QTest::keyClick(m_view, Qt::Key_Return); // the done key submits
        QVERIFY(phaseIs(RootViewModel::Phase::home));
        QVERIFY(waitFor(names::root::tabBar));
    }
};

QTEST_MAIN(TestJourney)
#include "tst_journey.moc"
