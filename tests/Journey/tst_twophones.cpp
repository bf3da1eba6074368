// Two phones on one backend. Phone A is the real app window, driven by taps;
// phone B is a second device profile acting through its own container's real
// repositories. What one does must reach the other without a refresh.
#include "ScreenNames.h"
#include "App/AppContainer.h"
#include "App/Launch/AppLaunch.h"
#include "AppUnderTest.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Domain/Repositories/UserRepository.h"
#include "Device/Links/AppInstance.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Root/RootViewModel.h"

#include <QImage>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace brelic;
using brelic::testing::sync;
using brelic::testing::AppUnderTest;
using brelic::testing::TestBackend;
using brelic::testing::WindowDriver;
namespace names = brelic::testing::names;

namespace {

const QString kProfileA = QStringLiteral("phoneA");
const QString kRollName = QStringLiteral("Lisbon weekend");

bool hasRoll(const QList<Group> &rolls, const QString &id)
{
    return std::any_of(rolls.begin(), rolls.end(), [&id](const Group &g) { return g.id == id; });
}

} // namespace

class TestTwoPhones : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackend> m_backend;
    AppUnderTest m_app;
    AppContainer *m_a = nullptr;
    std::unique_ptr<AppContainer> m_b;
    QString m_bUid;
    QList<Group> m_bRolls;
    bool m_bRollsArrived = false;
    rx::Cancellable m_bRollsSub;
    WindowDriver *m_ui = nullptr;
    QString m_rollId;
    QString m_secondRollId;
    QString m_code;

    bool phaseIs(RootViewModel::Phase phase) const { return m_app.phaseIs(phase); }
    // The members screen of the created roll, from wherever phone A is.
    bool openMembers()
    {
        if (!m_ui->waitFor(QStringLiteral("route_0"), 1000)) {
            if (!m_ui->tap(names::shell::tab_ + QStringLiteral("Home")) || !m_ui->tap(names::home::rollCard_ + m_rollId))
                return false;
        }
        return m_ui->tap(m_ui->waitFor(names::roll::membersButton));
    }
    int depth() const
    {
        int n = 0;
        while (m_ui->item(names::root::route_ + QString::number(n)))
            ++n;
        return n;
    }
    void backToTabs()
    {
        // The mouse's back button (key shortcuts do not pass through QTest's key events).
        for (int n = depth(); n > 0; n = depth()) {
            QTest::mouseClick(m_app.view.get(), Qt::BackButton, {}, QPoint(200, 400));
            QVERIFY(QTest::qWaitFor([&] { return depth() < n; }, 5000));
        }
        QVERIFY(QTest::qWaitFor([&] { return !m_ui->item(QStringLiteral("route_0")); }, 5000));
        QVERIFY(m_ui->waitFor(names::root::tabBar));
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<TestBackend>();
        // Phone B's folders are made before leaving test mode, beside the backend.
        m_b = m_backend->container(QStringLiteral("phoneB"));

        // Phone A: the real app window.
        const QString started = m_app.start(*m_backend, kProfileA);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_a = m_app.container;
        m_ui = m_app.ui.get();

        // Both people have accounts; A has seen the introduction.
        QVERIFY(phaseIs(RootViewModel::Phase::onboarding));
        for (int page = 0; page < 3; ++page)
            QVERIFY(m_ui->tap(names::account::primaryButton));
        QVERIFY(phaseIs(RootViewModel::Phase::auth));
        QVERIFY(sync(m_a->authRepository().signUpWithEmail(QStringLiteral("Maya"), QStringLiteral("maya@example.com"),
                                                           QStringLiteral("correct horse")))
                    .isOk());
        QVERIFY(phaseIs(RootViewModel::Phase::home));
        const auto ben = sync(m_b->authRepository().signUpWithEmail(
            QStringLiteral("Ben"), QStringLiteral("ben@example.com"), QStringLiteral("battery staple")));
        QVERIFY(ben.isOk());
        m_bUid = ben.value().uid;

        m_bRollsSub = m_b->groupRepository().observeMyGroups().subscribe([this](QList<Group> rolls) {
            m_bRolls = std::move(rolls);
            m_bRollsArrived = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return m_bRollsArrived; }, 10000));
    }

    void cleanupTestCase()
    {
        m_bRollsSub.cancel();
        m_app.stop();
        m_b.reset();
    }

    // A makes a roll on the screen and reads the code off the ready dialog.
    void aCreatesARollAndReadsItsCode()
    {
        QVERIFY(m_ui->tap(names::home::newRollButton));
        QVERIFY(m_ui->typeInto(names::rolls::nameField, kRollName));
        QVERIFY(m_ui->tap(names::rolls::createButton));
        QQuickItem *chip = m_ui->waitFor(names::rolls::chipCode, 15000);
        QVERIFY(chip);
        m_code = chip->property("text").toString();
        QVERIFY2(m_code.size() >= 6, qPrintable(m_code));

        QList<Group> rolls;
        auto sub = m_a->groupRepository().observeMyGroups().subscribe([&rolls](QList<Group> g) { rolls = std::move(g); });
        QVERIFY(QTest::qWaitFor([&] { return !rolls.isEmpty(); }, 10000));
        sub.cancel();
        QCOMPARE(rolls.size(), 1);
        QCOMPARE(rolls.first().name, kRollName);
        QCOMPARE(rolls.first().inviteCode, m_code);
        m_rollId = rolls.first().id;

        QVERIFY(m_ui->tap(names::shell::dismissButton)); // "Later" opens the roll
        QVERIFY(m_ui->waitFor(QStringLiteral("route_0")));
        QVERIFY(openMembers());
        QVERIFY(m_ui->waitFor(names::members::memberList));
        QVERIFY(m_ui->waitFor(names::members::inviteCode));
        QCOMPARE(m_ui->item(names::members::inviteCode)->property("text").toString(), m_code);
    }

    // B joins by the typed code; A's open members screen and activity feed
    // show it without any refresh.
    void bJoinsByCodeAndAFollowsLive()
    {
        GroupRepository &b = m_b->groupRepository();
        const auto preview = sync(b.previewByInviteCode(m_code.toLower()));
        QVERIFY2(preview.isOk(), preview.isOk() ? "" : qPrintable(preview.error().message().value_or(QStringLiteral("failed"))));
        QCOMPARE(preview.value().id, m_rollId);
        QCOMPARE(preview.value().name, kRollName);
        const auto joined = sync(b.joinByInviteCode(m_code));
        QVERIFY(joined.isOk());
        QVERIFY(QTest::qWaitFor([&] { return hasRoll(m_bRolls, m_rollId); }, 10000));

        QQuickItem *row = m_ui->waitFor(names::members::memberRow_ + m_bUid, 10000);
        QVERIFY(row);
        QVERIFY(m_ui->withText(QStringLiteral("Ben"), row));
        // Only someone else's row can be managed by the admin.
        QVERIFY(WindowDriver::shown(m_ui->item(names::members::menuButton, row)));

        backToTabs();
        QVERIFY(m_ui->tap(names::shell::tab_ + QStringLiteral("Activity")));
        QVERIFY(m_ui->waitFor([&] { return m_ui->withText(QStringLiteral("Ben joined ") + kRollName); }, 10000));
    }

    // B shares a photo from its phone; A's open roll shows it without a refresh.
    void bSharesAPhotoAndAsRollShowsItLive()
    {
        if (!m_ui->waitFor(QStringLiteral("route_0"), 1000)) {
            QVERIFY(m_ui->tap(names::shell::tab_ + QStringLiteral("Home")));
            QVERIFY(m_ui->tap(names::home::rollCard_ + m_rollId));
        }
        QVERIFY(m_ui->waitFor(names::roll::emptyRoll));

        QImage photo(1200, 900, QImage::Format_RGB32);
        photo.fill(QColor(200, 120, 60));
        const QString file = m_app.home.filePath(QStringLiteral("bens-photo.jpg"));
        QVERIFY(photo.save(file, "JPEG"));
        const auto queued = sync(m_b->photoRepository().enqueueUpload(m_rollId, QUrl::fromLocalFile(file),
                                                                      QStringLiteral("From Ben"),
                                                                      QDateTime::currentMSecsSinceEpoch()));
        QVERIFY(queued.isOk());

        QQuickItem *hero = m_ui->waitFor(
            [&] { return m_ui->find([](QQuickItem *i) { return i->objectName().startsWith(names::roll::hero_); }); },
            60000);
        QVERIFY(hero);
        QVERIFY(m_ui->withText(QStringLiteral("Ben"), hero));
        backToTabs();
    }

    // A removes B from the members screen; B's list of rolls drops it live.
    void aRemovesBAndBLosesTheRoll()
    {
        QVERIFY(openMembers());
        QQuickItem *row = m_ui->waitFor(names::members::memberRow_ + m_bUid, 10000);
        QVERIFY(row);
        QVERIFY(m_ui->tap(m_ui->item(names::members::menuButton, row)));
        QVERIFY(m_ui->tap(names::members::removeItem));
        QQuickItem *confirm = m_ui->waitFor([&] {
            QQuickItem *filled = m_ui->item(names::shell::confirmFilledButton);
            return WindowDriver::shown(filled) ? filled : m_ui->item(names::shell::confirmTextButton);
        });
        QVERIFY(confirm);
        QVERIFY(m_ui->withText(QStringLiteral("Remove Ben?")));
        QVERIFY(m_ui->tap(confirm));

        QVERIFY(QTest::qWaitFor([&] { return !hasRoll(m_bRolls, m_rollId); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !WindowDriver::shown(m_ui->item(names::members::memberRow_ + m_bUid)); },
                                10000));
        // The removed person no longer reaches the roll's members.
        QVERIFY(WindowDriver::shown(m_ui->item(names::members::memberRow_ + m_a->authRepository().currentUid().value())));
        backToTabs();
    }

    // A link forwarded by a second launch of A's profile opens the join screen
    // with its code; B joins that second roll by the same code.
    void forwardedInviteLinkOpensTheJoinScreen()
    {
        const auto second = sync(m_a->groupRepository().createGroup(QStringLiteral("Second roll"), std::nullopt, std::nullopt));
        QVERIFY(second.isOk());
        const QString code = second.value().inviteCode;
        QVERIFY(!code.isEmpty());

        QProcess launch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_app.home.filePath(QStringLiteral("data")));
        launch.setProcessEnvironment(env);
        launch.start(QStringLiteral(BRELIC_APP), {QStringLiteral("--profile"), kProfileA, QStringLiteral("--backend"),
                                                  m_backend->backendDir(),
                                                  QStringLiteral("https://brelic.app/join/") + code});
        // The running window answers from this thread's event loop.
        QVERIFY(QTest::qWaitFor([&] { return launch.state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launch.exitCode(), 0);

        // The screen looks the link's code up at once: A made that roll, so it
        // shows the roll (to open) in place of the code's field.
        QVERIFY(m_ui->waitFor(QStringLiteral("route_0"), 30000));
        QQuickItem *name = m_ui->waitFor(names::rolls::previewName, 30000);
        QVERIFY(name);
        QTRY_COMPARE_WITH_TIMEOUT(name->property("text").toString(), QStringLiteral("Second roll"), 10000);
        QQuickItem *field = m_ui->item(names::rolls::codeField);
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), code);

        QVERIFY(sync(m_b->groupRepository().joinByInviteCode(code)).isOk());
        QVERIFY(QTest::qWaitFor([&] { return hasRoll(m_bRolls, second.value().id); }, 10000));
        QVERIFY(!hasRoll(m_bRolls, m_rollId));
        m_secondRollId = second.value().id;
        backToTabs();
    }

    // B renames and changes the photo: A's members screen follows live. Then
    // B deletes the account, leaving each roll first: A's list and the roll's
    // member count drop, with no ghost member left.
    void bRenamesThenDeletesTheAccount()
    {
        QVERIFY(!m_secondRollId.isEmpty());
        QObject *shell = m_ui->item(names::root::mainShell);
        QVERIFY(shell);
        auto *nav = shell->property("navigator").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(nav, "openMembers", Q_ARG(QString, m_secondRollId)));
        const QString rowName = names::members::memberRow_ + m_bUid;
        QVERIFY(m_ui->waitFor(rowName, 10000));

        QVERIFY(sync(m_b->userRepository().updateDisplayName(QStringLiteral("Benjamin"))).isOk());
        QVERIFY(m_ui->waitFor(
            [&]() -> QQuickItem * {
                QQuickItem *row = m_ui->item(rowName);
                return row ? m_ui->withText(QStringLiteral("Benjamin"), row) : nullptr;
            },
            10000));

        QImage face(64, 64, QImage::Format_RGB32);
        face.fill(QColor(90, 140, 200));
        const QString file = m_app.home.filePath(QStringLiteral("face.jpg"));
        QVERIFY(face.save(file, "JPEG"));
        QVERIFY(sync(m_b->userRepository().updateProfilePhoto(QUrl::fromLocalFile(file))).isOk());
        QVERIFY(m_ui->waitFor(
            [&]() -> QQuickItem * {
                QQuickItem *row = m_ui->item(rowName);
                return row ? m_ui->find([](QQuickItem *i) { return !i->property("photoUrl").toString().isEmpty(); }, row)
                           : nullptr;
            },
            10000));

        QList<Group> rolls;
        auto sub = m_a->groupRepository().observeMyGroups().subscribe([&rolls](QList<Group> g) { rolls = std::move(g); });
        const auto countOf = [&](const QString &id) -> qint64 {
            for (const Group &g : std::as_const(rolls))
                if (g.id == id)
                    return g.memberCount;
            return -1;
        };
        QVERIFY(QTest::qWaitFor([&] { return countOf(m_secondRollId) == 2; }, 10000));

        QVERIFY(sync(m_b->authRepository().deleteAccount()).isOk());
        QVERIFY(QTest::qWaitFor([&] { return !WindowDriver::shown(m_ui->item(rowName)); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return countOf(m_secondRollId) == 1; }, 10000));
        sub.cancel();
        backToTabs();
    }
};

QTEST_MAIN(TestTwoPhones)
#include "tst_twophones.moc"
