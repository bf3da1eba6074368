// Leaving and deleting a roll from its settings, through the real app in a
// window, with the roll screen under the settings screen as a person opens
// them: the app goes home without a word. When an admin on another phone
// removes the person or deletes the roll instead, the roll screen says so.
#include "ScreenNames.h"
#include "App/AppContainer.h"
#include "AppUnderTest.h"
#include "Data/Repository/Schema.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/Seed.h"
#include "Support/TestBackend.h"
#include "UI/Root/RootViewModel.h"
#include "UI/Shell/Overlays.h"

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

namespace {
const QString kRemovedTitle = QStringLiteral("You're no longer in this roll");
} // namespace

class TestLeaveJourney : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackend> m_backend;
    AppUnderTest m_app;
    std::unique_ptr<AppContainer> m_ben;
    QString m_benUid;
    QString m_mayaUid;
    WindowDriver *m_ui = nullptr;
    // Every dialog title the app raised, in order.
    QStringList m_dialogs;

    // Home, the roll's card, the roll screen, its settings; the roll
    // screen's header, which goes with the roll screen.
    QPointer<QQuickItem> openSettingsOf(const QString &gid)
    {
        if (!m_ui->tap(names::home::rollCard_ + gid))
            return nullptr;
        QQuickItem *header = m_ui->waitFor(names::roll::groupHeader, 15000);
        if (!header || !m_ui->tap(m_ui->within(names::roll::groupHeader, names::roll::settingsButton)))
            return nullptr;
        if (!m_ui->waitFor(names::roll::leaveRow, 15000))
            return nullptr;
        return header;
    }

    // Taps the row, then the confirmation's action labelled `confirm`.
    bool confirmRow(const QString &row, const QString &confirm)
    {
        if (!m_ui->tap(row))
            return false;
        QQuickItem *button = m_ui->waitFor(names::shell::confirmTextButton);
        if (!button || !m_ui->withText(confirm, button))
            return false;
        return m_ui->tap(button);
    }

    // Back on the tabs, the roll screen gone for good (so nothing can raise
    // a dialog for it any more), and the roll off the home screen.
    void endsAtHome(const QPointer<QQuickItem> &rollHeader, const QString &gid)
    {
        QVERIFY(QTest::qWaitFor([&] { return rollHeader.isNull(); }, 20000));
        QVERIFY(m_ui->waitFor(names::root::tabBar));
        QVERIFY(!m_ui->item(QStringLiteral("route_0")));
        QVERIFY(QTest::qWaitFor([&] { return !m_ui->item(names::home::rollCard_ + gid); }, 20000));
    }

    GroupRepository &mine() const { return m_app.container->groupRepository(); }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<TestBackend>();
        m_ben = m_backend->container(QStringLiteral("ben"));
        const QString started = m_app.start(*m_backend, QStringLiteral("maya"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_ui = m_app.ui.get();
        QVERIFY(m_app.passIntroduction());
        m_mayaUid = testing::signUp(*m_app.container, QStringLiteral("Maya"), QStringLiteral("maya@example.com"));
        QVERIFY(m_app.phaseIs(RootViewModel::Phase::home));
        m_benUid = testing::signUp(*m_ben, QStringLiteral("Ben"), QStringLiteral("ben@example.com"));

        QObject *shell = m_ui->waitFor(names::root::mainShell);
        QVERIFY(shell);
        auto *overlays = qobject_cast<ui::Overlays *>(shell->property("overlays").value<QObject *>());
        QVERIFY(overlays);
        connect(overlays, &ui::Overlays::dialogChanged, this, [this, overlays] {
            if (overlays->hasDialog())
                m_dialogs.append(overlays->dialogTitle());
        });
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_ben.reset();
    }

    void init() { m_dialogs.clear(); }

    // Maya leaves Ben's roll; it stays for Ben.
    void leavingFromTheSettingsGoesHomeQuietly()
    {
        const Group roll = testing::createRoll(*m_ben, QStringLiteral("Ben's roll"));
        QVERIFY(sync(mine().joinByInviteCode(roll.inviteCode)).isOk());
        const QPointer<QQuickItem> header = openSettingsOf(roll.id);
        QVERIFY(header);

        QVERIFY(confirmRow(names::roll::leaveRow, QStringLiteral("Leave")));
        endsAtHome(header, roll.id);
        QVERIFY2(!m_dialogs.contains(kRemovedTitle), qPrintable(m_dialogs.join(QStringLiteral(" | "))));
        QVERIFY(!sync(m_ben->firestore().get(schema::member(roll.id, m_mayaUid))).exists);
    }

    // Maya deletes her own roll, which Ben is in too.
    void deletingFromTheSettingsGoesHomeQuietly()
    {
        const Group roll = testing::createRoll(*m_app.container, QStringLiteral("Maya's roll"));
        QVERIFY(sync(m_ben->groupRepository().joinByInviteCode(roll.inviteCode)).isOk());
        const QPointer<QQuickItem> header = openSettingsOf(roll.id);
        QVERIFY(header);
        QVERIFY(m_ui->waitFor(names::roll::deleteRow));

        QVERIFY(confirmRow(names::roll::deleteRow, QStringLiteral("Delete everything")));
        endsAtHome(header, roll.id);
        QVERIFY2(!m_dialogs.contains(kRemovedTitle), qPrintable(m_dialogs.join(QStringLiteral(" | "))));
        QVERIFY(!sync(m_ben->firestore().get(schema::group(roll.id))).exists);
    }

    // Ben, the admin, removes Maya or deletes the roll while her roll screen
    // is under its settings.
    void endingByAnAdminIsStillSaid_data()
    {
        QTest::addColumn<bool>("deletes");
        QTest::newRow("removed from the roll") << false;
        QTest::newRow("the roll deleted") << true;
    }
    void endingByAnAdminIsStillSaid()
    {
        QFETCH(bool, deletes);
        const Group roll = testing::createRoll(*m_ben, QStringLiteral("Ben's other roll"));
        QVERIFY(sync(mine().joinByInviteCode(roll.inviteCode)).isOk());
        QVERIFY(openSettingsOf(roll.id));

        GroupRepository &bens = m_ben->groupRepository();
        QVERIFY(sync(deletes ? bens.deleteGroup(roll.id) : bens.removeMember(roll.id, m_mayaUid)).isOk());
        QQuickItem *title = m_ui->waitFor(
            [&]() -> QQuickItem * {
                QQuickItem *t = m_ui->item(names::shell::dialogTitle);
                return t && t->property("text").toString() == kRemovedTitle ? t : nullptr;
            },
            20000);
        QVERIFY(title);
        QVERIFY(m_ui->withText(QStringLiteral("An admin removed you"), m_ui->item(names::shell::dialogMessage)));
        QVERIFY(m_ui->tap(names::shell::confirmTextButton));
        QVERIFY(QTest::qWaitFor([&] { return !WindowDriver::shown(m_ui->item(names::shell::dialogTitle)); }, 10000));
        QCOMPARE(m_dialogs.count(kRemovedTitle), 1);

        // "OK" leaves the roll and the settings over it.
        QVERIFY(QTest::qWaitFor([&] { return !m_ui->item(QStringLiteral("route_0")); }, 20000));
    }
};

QTEST_MAIN(TestLeaveJourney)
#include "tst_leavejourney.moc"
