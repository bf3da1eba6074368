// The members of a roll against the real repositories: Maya makes the roll,
// Ben, Cleo and Dev join from their own phones.
#include "Data/Repository/Schema.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Screens/Members/MembersViewModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace brelic;
using namespace brelic::ui;
using brelic::testing::sync;

namespace {

// One person's app: the container with its repositories, and the uid of the account signed in
// there.
struct Phone {
    std::unique_ptr<AppContainer> container;
    QString uid;
};

// Reads one role down all rows as text, so that values and row order are checked in a single
// comparison.
QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i, 0), role).toString();
    return out;
}

// The same for yes-or-no roles; a role without a value reads as false.
QList<bool> flags(const QAbstractItemModel &model, int role)
{
    QList<bool> out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i, 0), role).toBool();
    return out;
}

// The flag of one person's row, wherever it is.
bool flagOf(const QAbstractItemModel &model, const QString &uid, int role)
{
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.data(model.index(i, 0), MemberListModel::UidRole).toString() == uid)
            return model.data(model.index(i, 0), role).toBool();
    }
    // Ends the run, so that a row that is not there can't pass for a flag that is off.
    qFatal("no such row");
}

} // namespace

// The accounts are made once and shared by all tests, while each test makes a roll of its own, so
// rows and counts don't mix. View models get their values through the event loop, which is why
// most checks wait.
class TestMembersViewModel : public QObject {
    Q_OBJECT

    testing::TestBackend m_backend;
    // Declared after the backend, so the phones are destroyed before it.
    Phone m_maya, m_ben, m_cleo, m_dev;
    // A container that never signs in.
    std::unique_ptr<AppContainer> m_nobody;

    Phone phone(const QString &name)
    {
        Phone p;
        p.container = m_backend.container(name.toLower());
        auto user = sync(p.container->authRepository().signUpWithEmail(
            name, name.toLower() + QStringLiteral("@example.com"), QStringLiteral("secret1")));
        if (!user)
            qFatal("no account");
        p.uid = user.value().uid;
        return p;
    }

    // A roll of Maya's that the others join, in the order given.
    Group rollWith(const QString &name, const QList<Phone *> &joiners)
    {
        // The group is returned as it was when made, before the joins; the tests use its id and
        // invite code.
        auto made = sync(m_maya.container->groupRepository().createGroup(name, std::nullopt, std::nullopt));
        if (!made)
            qFatal("no roll");
        for (Phone *p : joiners) {
            // Each join is finished before the next begins, which makes the order of `joiners` the
            // order of joining.
            if (!sync(p->container->groupRepository().joinByInviteCode(made.value().inviteCode)))
                qFatal("no join");
        }
        return made.value();
    }

    // Writes one field of a member's record directly, past the repositories, so that counts and
    // roles can be set without real photos or an admin's action. The result is not looked at: a
    // write that failed would show as a later wait running out.
    void setField(const QString &gid, const QString &uid, const QString &field, docdb::Value value)
    {
        sync(m_maya.container->firestore().update(schema::member(gid, uid), {{field, value}}));
    }

    // Reads the stored count of the group document, which is kept apart from the member records
    // and so has to be checked apart from the rows.
    qint64 memberCount(const QString &gid)
    {
        return sync(m_maya.container->firestore().get(schema::group(gid)))
            .fields.value(QStringLiteral("memberCount"))
            .toInteger();
    }

private slots:
    // Runs once, before the first test.
    void initTestCase()
    {
        m_maya = phone(QStringLiteral("Maya"));
        m_ben = phone(QStringLiteral("Ben"));
        m_cleo = phone(QStringLiteral("Cleo"));
        m_dev = phone(QStringLiteral("Dev"));
        m_nobody = m_backend.container(QStringLiteral("nobody"));
    }

    // More photos come first and equal counts keep the order of joining: Dev 5, Maya 3, Cleo 3,
    // Ben 0. Later writes must move and change the existing rows rather than rebuild the list.
    void ordersByPhotosStablyAndUpdatesRowsInPlace()
    {
        const Group roll = rollWith(QStringLiteral("Ski Trip"), {&m_ben, &m_cleo, &m_dev});
        // Joined Maya, Ben, Cleo, Dev with 3, 0, 3 and 5 photos.
        setField(roll.id, m_maya.uid, QStringLiteral("photoCount"), qint64(3));
        setField(roll.id, m_cleo.uid, QStringLiteral("photoCount"), qint64(3));
        // Ben's count is not written; he has to show as "0 photos".
        setField(roll.id, m_dev.uid, QStringLiteral("photoCount"), qint64(5));

        MembersViewModel vm(m_maya.container->services());
        vm.setGroupId(roll.id);
        // Attached before any row has arrived, so the first fill is checked as well.
        QAbstractItemModelTester tester(vm.members(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(vm.members(), &QAbstractItemModel::modelReset);
        // Nothing can be delivered before the event loop runs, so the loading state is still to be
        // seen here.
        QVERIFY(vm.state().isLoading);
        const QStringList expected{QStringLiteral("Dev"), QStringLiteral("Maya"), QStringLiteral("Cleo"),
                                   QStringLiteral("Ben")};
        // Runs the event loop until the names match, at most 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(column(*vm.members(), MemberListModel::NameRole), expected, 20000);
        QVERIFY(!vm.state().isLoading);
        QCOMPARE(column(*vm.members(), MemberListModel::PhotoCountTextRole),
                 (QStringList{QStringLiteral("5 photos"), QStringLiteral("3 photos"), QStringLiteral("3 photos"),
                              QStringLiteral("0 photos")}));
        // The mark is in the display name only; the plain name role above still says "Maya".
        QCOMPARE(column(*vm.members(), MemberListModel::DisplayNameRole).at(1), QStringLiteral("Maya (you)"));
        // Maya, in row 1, is admin for having made the roll.
        QCOMPARE(flags(*vm.members(), MemberListModel::IsAdminRole), (QList<bool>{false, true, false, false}));

        // Ben's first photo moves his row up, and Cleo's row is the same row throughout.
        const QPersistentModelIndex cleo = vm.members()->index(2, 0);
        // With 1 photo Ben stays below the two who have 3, so his text changes, in the singular,
        // but not his place.
        setField(roll.id, m_ben.uid, QStringLiteral("photoCount"), qint64(1));
        QTRY_COMPARE_WITH_TIMEOUT(column(*vm.members(), MemberListModel::PhotoCountTextRole).last(),
                                  QStringLiteral("1 photo"), 20000);
        // With 4 he belongs between 5 and 3: his row goes from 3 to 1, and Maya and Cleo each
        // slide down by one.
        setField(roll.id, m_ben.uid, QStringLiteral("photoCount"), qint64(4));
        QTRY_COMPARE_WITH_TIMEOUT(column(*vm.members(), MemberListModel::NameRole),
                                  (QStringList{QStringLiteral("Dev"), QStringLiteral("Ben"), QStringLiteral("Maya"),
                                               QStringLiteral("Cleo")}),
                                  20000);
        // A persistent index follows its row through moves, here from 2 to 3. Had the row been
        // removed and inserted again, or the model reset, the index would be invalid and the name
        // empty.
        QCOMPARE(cleo.data(MemberListModel::NameRole).toString(), QStringLiteral("Cleo"));
        QCOMPARE(resets.count(), 0);
    }

    // Looks at one roll through three view models: its maker, a plain member and a signed-out
    // phone. Managing needs an admin who looks at somebody else's row, so the flag depends on both
    // the viewer and the row.
    void adminRightsFollowTheOwnRecord()
    {
        const Group roll = rollWith(QStringLiteral("Admins"), {&m_ben});
        MembersViewModel maya(m_maya.container->services());
        maya.setGroupId(roll.id);
        MembersViewModel ben(m_ben.container->services());
        ben.setGroupId(roll.id);
        MembersViewModel nobody(m_nobody->services());
        nobody.setGroupId(roll.id);
        // Ben's model is the one under the tester, because his rows change while the test runs.
        QAbstractItemModelTester tester(ben.members(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE_WITH_TIMEOUT(maya.members()->rowCount(), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(ben.members()->rowCount(), 2, 20000);
        // The rows must be there for the signed-out phone too: flagOf below ends the run when it
        // finds none.
        QTRY_VERIFY_WITH_TIMEOUT(!nobody.state().isLoading, 20000);

        // Joined in one millisecond, the two may come in either order: rows are found by uid.
        const QString mayaUid = m_maya.uid, benUid = m_ben.uid;
        const int manage = MemberListModel::CanManageRole, me = MemberListModel::IsMeRole,
                  admin = MemberListModel::IsAdminRole;
        QVERIFY(maya.state().isAdmin);
        QCOMPARE(maya.state().myUidText(), mayaUid);
        // An admin too gets no menu on the own row.
        QVERIFY(!flagOf(*maya.members(), mayaUid, manage));
        QVERIFY(flagOf(*maya.members(), benUid, manage));
        QVERIFY(!ben.state().isAdmin);
        // A member who is no admin may manage neither row.
        QVERIFY(!flagOf(*ben.members(), mayaUid, manage) && !flagOf(*ben.members(), benUid, manage));
        QVERIFY(flagOf(*ben.members(), benUid, me) && !flagOf(*ben.members(), mayaUid, me));
        // Signed out: nobody is "you" and nobody may manage.
        QVERIFY(!nobody.state().myUid);
        QVERIFY(!nobody.state().isAdmin);
        // The invite does not depend on being signed in.
        QVERIFY(nobody.state().showsInvite());
        QVERIFY(!flagOf(*nobody.members(), mayaUid, me) && !flagOf(*nobody.members(), benUid, me));

        // Made admin: Ben's menus appear live, on Maya's row only.
        setField(roll.id, benUid, QStringLiteral("role"), QStringLiteral("ADMIN"));
        // (His own record and the member list are two streams: each arrives in its own time.)
        QTRY_VERIFY_WITH_TIMEOUT(ben.state().isAdmin, 20000);
        // Checked without a wait: the menus have to be right in the same moment that isAdmin is.
        QVERIFY(flagOf(*ben.members(), mayaUid, manage) && !flagOf(*ben.members(), benUid, manage));
        // The admin mark on Ben's row comes with the member list, so this one is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(flagOf(*ben.members(), benUid, admin), 20000);
        QVERIFY(flagOf(*ben.members(), mayaUid, admin));

        // The invite block goes with the invite.
        QVERIFY(maya.state().showsInvite());
        QCOMPARE(maya.state().inviteCode(), roll.inviteCode);
        // Goes through the repository, not the view model, which has to learn of it from its
        // stream.
        QVERIFY(sync(m_maya.container->groupRepository().revokeInvite(roll.id)).isOk());
        QTRY_VERIFY_WITH_TIMEOUT(!maya.state().showsInvite(), 20000);
        // Losing the invite leaves the members as they were.
        QCOMPARE(maya.members()->rowCount(), 2);
    }

    // Checks the rows and the stored member count together, since a removal touches both: the
    // count must drop once for each member who really goes, and not at all for repeats and
    // refusals.
    void removal()
    {
        const Group roll = rollWith(QStringLiteral("Removals"), {&m_ben, &m_cleo, &m_dev});
        MembersViewModel maya(m_maya.container->services());
        maya.setGroupId(roll.id);
        MembersViewModel ben(m_ben.container->services());
        ben.setGroupId(roll.id);
        QAbstractItemModelTester tester(maya.members(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE_WITH_TIMEOUT(maya.members()->rowCount(), 4, 20000);
        // Ben's list is loaded before the first removal, so his later count of 3 shows that he
        // followed it.
        QTRY_COMPARE_WITH_TIMEOUT(ben.members()->rowCount(), 4, 20000);

        // An admin removes Cleo (two taps, one removal): her row goes, the count drops by one.
        maya.removeMember(m_cleo.uid);
        // Called before the event loop has run again. If both taps counted, 4 members would become
        // 2 in the stored count, not 3.
        maya.removeMember(m_cleo.uid);
        QTRY_COMPARE_WITH_TIMEOUT(maya.members()->rowCount(), 3, 20000);
        QVERIFY(!column(*maya.members(), MemberListModel::UidRole).contains(m_cleo.uid));
        QCOMPARE(memberCount(roll.id), 3);
        QVERIFY(!maya.state().hasError());

        // Removing her again (her record is gone) succeeds without a second decrement.
        maya.removeMember(m_cleo.uid);
        // The view model's call gives no result to wait for, so the same removal is also made
        // directly and its outcome checked.
        QVERIFY(sync(m_maya.container->groupRepository().removeMember(roll.id, m_cleo.uid)).isOk());
        QCOMPARE(memberCount(roll.id), 3);
        QVERIFY(!maya.state().hasError());

        // A member who is no admin is refused; the error stays until dismissed and shows again.
        ben.removeMember(m_dev.uid);
        QTRY_VERIFY_WITH_TIMEOUT(ben.state().hasError(), 20000);
        QCOMPARE(ben.state().error, AppError::permissionDenied());
        QCOMPARE(ben.state().errorMessage(), QStringLiteral("You don't have access to this"));
        // Three because Cleo went; Dev, whom Ben tried to remove, is still there.
        QCOMPARE(ben.members()->rowCount(), 3);
        ben.dismissError();
        QTRY_VERIFY_WITH_TIMEOUT(!ben.state().hasError(), 20000);
        // The same refusal after a dismissal must show again, though it equals the error before.
        ben.removeMember(m_dev.uid);
        QTRY_VERIFY_WITH_TIMEOUT(ben.state().hasError(), 20000);
        QCOMPARE(memberCount(roll.id), 3);

        // One's own row is left through leaving, not removal.
        maya.removeMember(m_maya.uid);
        // Maya is admin, so this refusal is about the row being her own and has its own text.
        QTRY_VERIFY_WITH_TIMEOUT(maya.state().hasError(), 20000);
        QCOMPARE(maya.state().errorMessage(), QStringLiteral("Use Leave group instead"));

        MembersUiState silent;
        // An error without a text falls back to a general sentence; a bare state is enough to show
        // it.
        silent.error = AppError::unknown();
        QCOMPARE(silent.errorMessage(), QStringLiteral("Something went wrong"));
    }

    // Destroys view models while values or a removal are still under way: first with queued
    // deliveries, then with a running command.
    void destroyedMidDelivery()
    {
        const Group roll = rollWith(QStringLiteral("Short lived"), {&m_ben, &m_dev});
        // Values queued for a view model that is gone are dropped.
        for (int i = 0; i < 5; ++i) {
            auto vm = std::make_unique<MembersViewModel>(m_maya.container->services());
            vm->setGroupId(roll.id);
            QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isLoading, 20000);
            // Ben's count runs from 1 to 5 and Dev's from 10 to 6, so every write is a real change
            // that has to be delivered.
            setField(roll.id, m_ben.uid, QStringLiteral("photoCount"), qint64(i + 1));
            setField(roll.id, m_dev.uid, QStringLiteral("photoCount"), qint64(10 - i));
            // Gone before the event loop gets to what is still queued.
            vm.reset();
            // Runs the queued calls now; one that still used the destroyed view model would do so
            // here.
            QCoreApplication::processEvents();
        }
        // A removal still running when the screen goes completes in the repository.
        auto vm = std::make_unique<MembersViewModel>(m_maya.container->services());
        vm->setGroupId(roll.id);
        QTRY_COMPARE_WITH_TIMEOUT(vm->members()->rowCount(), 3, 20000);
        vm->removeMember(m_dev.uid);
        // The removal has only been started; the view model can no longer see it through.
        vm.reset();
        // Asks the stored count until it falls from 3 to 2.
        QTRY_COMPARE_WITH_TIMEOUT(memberCount(roll.id), 2, 20000);
        // A new view model on the same roll finds Maya and Ben, with nothing left over from the
        // removal.
        MembersViewModel after(m_maya.container->services());
        after.setGroupId(roll.id);
        QTRY_COMPARE_WITH_TIMEOUT(after.members()->rowCount(), 2, 20000);
        QVERIFY(!after.state().hasError());
    }
};

QTEST_MAIN(TestMembersViewModel)
#include "tst_membersviewmodel.moc"
