// Joining by invite code against the real repositories: Maya's phone makes
// the rolls, Ben's phone looks them up and joins.
#include "Data/Repository/Schema.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Screens/Rolls/JoinGroupViewModel.h"

#include <QtTest>

using namespace brelic;
using namespace brelic::ui;
using brelic::testing::sync;

// Three phones share one backend: Maya owns the rolls, Ben looks them up and joins, and the third
// stays signed out. m_ski and m_surf are shared by the tests, so a test that joins a roll or
// revokes an invite makes a roll of its own. That keeps expectations such as "1 member" true
// whichever tests ran before.
class TestJoinGroupViewModel : public QObject {
    Q_OBJECT

    testing::TestBackend m_backend;
    std::unique_ptr<AppContainer> m_maya;
    std::unique_ptr<AppContainer> m_ben;
    std::unique_ptr<AppContainer> m_nobody;
    Group m_ski;
    Group m_surf;

    // Creates a roll from Maya's phone and waits for it. An empty description is passed as a set
    // value, not as nullopt. A failure ends the process, since QVERIFY cannot be used in a
    // function that returns a value.
    Group makeRoll(const QString &name, const QString &description)
    {
        auto made = sync(m_maya->groupRepository().createGroup(name, description, std::nullopt));
        if (!made)
            qFatal("no roll");
        return made.value();
    }

    // Reads the stored group document through Maya's phone, so it shows what a join really wrote
    // and not what Ben's view model believes.
    qint64 memberCount(const QString &gid)
    {
        return sync(m_maya->firestore().get(schema::group(gid))).fields.value(QStringLiteral("memberCount")).toInteger();
    }

    // Settles every look-up the database already holds: it answers in order.
    void drain(AppContainer &c) { sync(c.groupRepository().previewByInviteCode(QStringLiteral("ZZZZZZ"))); }

private slots:
    // Maya has to be signed up before makeRoll can create anything for her. The container for
    // "nobody" is left without an account on purpose: signedOutLookUpFails needs it that way.
    void initTestCase()
    {
        m_maya = m_backend.container(QStringLiteral("maya"));
        m_ben = m_backend.container(QStringLiteral("ben"));
        m_nobody = m_backend.container(QStringLiteral("nobody"));
        QVERIFY(sync(m_maya->authRepository().signUpWithEmail(QStringLiteral("Maya"), QStringLiteral("maya@example.com"),
                                                              QStringLiteral("secret1")))
                    .isOk());
        QVERIFY(sync(m_ben->authRepository().signUpWithEmail(QStringLiteral("Ben"), QStringLiteral("ben@example.com"),
                                                             QStringLiteral("secret1")))
                    .isOk());
        m_ski = makeRoll(QStringLiteral("Ski Trip"), QStringLiteral("Snow"));
        m_surf = makeRoll(QStringLiteral("Surf"), QString());
    }

    // Follows the order in which QML builds an element: properties are set first, then
    // componentComplete() is called, and that call starts the look-up for an initial code.
    void initialCodeFromALink()
    {
        // Lower case, hyphens and spaces around: normalised, looked up at once.
        QString messy = m_ski.inviteCode.toLower();
        // If the code were ABCDEF, the text passed in would be "  abc-def \n", which has to come
        // out as ABCDEF again.
        messy.insert(3, u'-');
        JoinGroupViewModel vm(m_ben->services());
        vm.setInitialCode(QStringLiteral("  %1 \n").arg(messy));
        vm.componentComplete();
        QCOMPARE(vm.state().code, m_ski.inviteCode);
        QVERIFY(vm.state().isLookingUp);
        // Finding is blocked while a look-up runs, although the code is complete.
        QVERIFY(!vm.state().canFind());
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasPreview(), 20000);
        QVERIFY(!vm.state().isLookingUp);
        QCOMPARE(vm.state().previewName(), QStringLiteral("Ski Trip"));
        QCOMPARE(vm.state().previewDescription(), QStringLiteral("Snow"));
        QCOMPARE(vm.state().previewCounts(), QStringLiteral("1 member · 0 photos"));
        QCOMPARE(vm.state().primaryLabel(), QStringLiteral("Join roll"));

        // A code made up of separators cleans to nothing. No look-up starts, and the whole state
        // still equals a new one.
        JoinGroupViewModel blank(m_ben->services());
        blank.setInitialCode(QStringLiteral(" -_ "));
        blank.componentComplete();
        QCOMPARE(blank.state(), JoinGroupUiState());
    }

    // Typed text is upper-cased, loses spaces, tabs, hyphens and underscores, and is then cut to
    // nine characters. canFind is false at five characters and true at six and at nine.
    void typedCodeRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("canFind");
        QTest::newRow("typed with a space") << QStringLiteral("ga7 x2m") << QStringLiteral("GA7X2M") << true;
        QTest::newRow("five") << QStringLiteral("ga7x2") << QStringLiteral("GA7X2") << false;
        // Without its hyphens this is ABCDEFGHJKL, eleven characters, and the cut drops the last
        // two. Cutting before removing the hyphens would keep only seven letters.
        QTest::newRow("cut to nine") << QStringLiteral("abc-def-ghj-kl") << QStringLiteral("ABCDEFGHJ") << true;
        QTest::newRow("twelve pasted") << QStringLiteral("ABCDEFGHJKLM") << QStringLiteral("ABCDEFGHJ") << true;
        QTest::newRow("underscores and tabs") << QStringLiteral("\tab_cd_ef\t") << QStringLiteral("ABCDEF") << true;
        // Lengths count what a person sees: an emoji is one character, never
        // cut in half, and six UTF-16 units of emoji are still three.
        QTest::newRow("emoji as the ninth") << QStringLiteral("abcdefgh\U0001F600xyz")
                                            << QStringLiteral("ABCDEFGH\U0001F600") << true;
        // The thumb and its skin tone are two code points of two units each but one character. The
        // result is nine characters in 12 units, and a cut between the two would change the emoji.
        QTest::newRow("skin-toned emoji as the ninth") << QStringLiteral("abcdefgh\U0001F44D\U0001F3FDz")
                                                       << QStringLiteral("ABCDEFGH\U0001F44D\U0001F3FD") << true;
        // The e and its combining accent are two units and one character, so the accent must
        // survive the cut while the z goes.
        QTest::newRow("accent on the ninth") << QStringLiteral("abcdefghe\u0301z")
                                             << QStringLiteral("ABCDEFGHE\u0301") << true;
        QTest::newRow("three emoji") << QStringLiteral("\U0001F600\U0001F600\U0001F600")
                                     << QStringLiteral("\U0001F600\U0001F600\U0001F600") << false;
        // A flag counts once: four letters and a flag are five characters, one short, although
        // they take eight UTF-16 units.
        QTest::newRow("four letters and a flag") << QStringLiteral("abcd\U0001F1E9\U0001F1EA")
                                                 << QStringLiteral("ABCD\U0001F1E9\U0001F1EA") << false;
        // Twelve emoji are cut to nine, which is 18 UTF-16 units.
        QTest::newRow("nine emoji") << QString(QStringLiteral("\U0001F600")).repeated(12)
                                    << QString(QStringLiteral("\U0001F600")).repeated(9) << true;
    }

    // Checks the same rule along two paths, through the view model's editCode() and through the
    // static cleanTypedCode(), which must give the same code.
    void typedCodeRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(bool, canFind);
        JoinGroupViewModel vm(m_ben->services());
        vm.componentComplete();
        vm.editCode(typed);
        QCOMPARE(vm.state().code, code);
        QCOMPARE(vm.state().canFind(), canFind);
        QCOMPARE(JoinGroupViewModel::cleanTypedCode(typed), code);
    }

    // Sets three ways of changing the code side by side: editCode() for typing, onCodeChange() as
    // the plain command and onCodeScanned() for a scan.
    void editsClearPreviewAndErrorOnlyOnARealChange()
    {
        JoinGroupViewModel vm(m_ben->services());
        vm.componentComplete();
        vm.onCodeChange(m_ski.inviteCode);
        vm.lookUp();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasPreview(), 20000);
        // The field rule passes on only real changes: a typed space keeps the preview.
        vm.editCode(m_ski.inviteCode + QStringLiteral(" "));
        QVERIFY(vm.state().hasPreview());
        // The command itself clears, also for the same code.
        vm.onCodeChange(m_ski.inviteCode);
        QVERIFY(!vm.state().hasPreview());

        // A scanned code is kept whole and looked up, even past nine characters.
        vm.onCodeScanned(QStringLiteral("abcdefghjkl"));
        // All eleven characters stay, where editCode() would have cut them to nine. The look-up is
        // already running without a call to lookUp().
        QCOMPARE(vm.state().code, QStringLiteral("ABCDEFGHJKL"));
        QVERIFY(vm.state().isLookingUp);
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasError(), 20000);
        QCOMPARE(vm.state().error, AppError::invalidInviteCode());

        // With no code, lookUp() does nothing at all: no error appears and no look-up is marked as
        // running.
        JoinGroupViewModel empty(m_ben->services());
        empty.componentComplete();
        empty.lookUp();
        QCOMPARE(empty.state(), JoinGroupUiState());
    }

    void nineCharacterCodeIsFound()
    {
        // The repository's fallback length when six-character codes run out.
        const QString code = QStringLiteral("ABCDEFGH2");
        // The rolls made in this test have shorter codes, so the invite document is written
        // directly. It leads to m_surf through groupId, beside the roll's own invite, and a null
        // expiresAt does not stop the look-up.
        sync(m_maya->firestore().set(schema::invite(code),
                                     {{QStringLiteral("groupId"), m_surf.id},
                                      {QStringLiteral("revoked"), false},
                                      {QStringLiteral("expiresAt"), nullptr}}));
        JoinGroupViewModel vm(m_ben->services());
        vm.componentComplete();
        // Typed in lower case, so the look-up succeeds only if the code is upper-cased first.
        vm.editCode(code.toLower());
        QCOMPARE(vm.state().code, code);
        QVERIFY(vm.state().canFind());
        vm.lookUp();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasPreview(), 20000);
        QCOMPARE(vm.state().previewId(), m_surf.id);
        QCOMPARE(vm.state().previewDescription(), QString());
    }

    // A look-up answered after the code changed is never shown; the shown
    // preview is the current code's.
    void lookUpRace_data()
    {
        QTest::addColumn<bool>("staleArrivesLast");
        QTest::newRow("stale answer arrives last") << true;
        QTest::newRow("stale answer arrives first") << false;
    }

    // Starts a look-up for the ski roll and changes the code before the event loop can deliver the
    // answer. One row then looks up an unknown code, the other the surf roll. Either way the late
    // ski answer must leave the state alone.
    void lookUpRace()
    {
        QFETCH(bool, staleArrivesLast);
        JoinGroupViewModel vm(m_ben->services());
        vm.componentComplete();
        vm.editCode(m_ski.inviteCode);
        vm.lookUp();
        if (staleArrivesLast) {
            // An unknown code fails after one read; the roll's preview needs three.
            vm.editCode(QStringLiteral("QQQQQQ"));
            vm.lookUp();
            QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasError(), 20000);
            // Makes sure that the ski answer has really come before the checks. Without this wait
            // they could pass merely because it was still on its way; processEvents() then
            // delivers what is already queued for the view model.
            drain(*m_ben);
            QCoreApplication::processEvents();
            QVERIFY(!vm.state().hasPreview());
            QCOMPARE(vm.state().error, AppError::invalidInviteCode());
            QCOMPARE(vm.state().code, QStringLiteral("QQQQQQ"));
            QVERIFY(!vm.state().isLookingUp);
        } else {
            vm.editCode(m_surf.inviteCode);
            // Changing the code drops the running look-up at once, so the new code can be looked
            // up without waiting for the old answer.
            QVERIFY(!vm.state().isLookingUp);
            QVERIFY(vm.state().canFind());
            vm.lookUp();
            QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasPreview(), 20000);
            drain(*m_ben);
            QCoreApplication::processEvents();
            // A stale answer that got through would show the ski roll's id here.
            QCOMPARE(vm.state().previewId(), m_surf.id);
        }
    }

    // Each text is six characters long, so its length is not what gets it refused.
    void invalidCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("slash") << QStringLiteral("AB/CD1") << QStringLiteral("That invite code isn't valid");
        QTest::newRow("dots") << QStringLiteral("......") << QStringLiteral("That invite code isn't valid");
        QTest::newRow("non-latin letters") << QStringLiteral("ÄBCDÉF") << QStringLiteral("That invite code isn't valid");
        QTest::newRow("no such invite") << QStringLiteral("QQQQQQ") << QStringLiteral("That invite code isn't valid");
    }

    // lookUp() ignores an empty code, so waiting for an error also shows that the slash, the dots
    // and the accented letters were not cleaned away to nothing.
    void invalidCodes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        JoinGroupViewModel vm(m_ben->services());
        vm.componentComplete();
        vm.editCode(typed);
        vm.lookUp();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasError(), 20000);
        QCOMPARE(vm.state().codeErrorMessage(), message);
        QVERIFY(!vm.state().hasPreview());
        QVERIFY(!vm.state().isLookingUp);
    }

    void signedOutLookUpFails()
    {
        JoinGroupViewModel vm(m_nobody->services());
        vm.setInitialCode(m_ski.inviteCode);
        vm.componentComplete();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasError(), 20000);
        QCOMPARE(vm.state().codeErrorMessage(), QStringLiteral("You need to be signed in"));
        // The same unknown error has two fallback texts: one for the code field, one for the
        // preview.
        JoinGroupUiState silent;
        silent.error = AppError::unknown();
        QCOMPARE(silent.codeErrorMessage(), QStringLiteral("That code didn't work"));
        QCOMPARE(silent.previewErrorMessage(), QStringLiteral("Couldn't join"));
    }

    // Joins once despite a double tap, then opens the same roll from a second form without another
    // write. The roll is made here so that the shared ones keep a single member.
    void joinThenOpenWithoutWriting()
    {
        const Group roll = makeRoll(QStringLiteral("Lake"), QString());
        JoinGroupViewModel vm(m_ben->services());
        vm.setInitialCode(roll.inviteCode);
        vm.componentComplete();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasPreview(), 20000);
        QVERIFY(!vm.state().alreadyMember());
        vm.openOrJoin();
        // Runs in the same event loop turn as the first call, while that join is still under way.
        vm.openOrJoin();
        QVERIFY(vm.state().isJoining);
        QVERIFY(!vm.state().canFind());
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().joinedGroupId, std::optional<QString>(roll.id), 20000);
        QVERIFY(!vm.state().isJoining);
        QVERIFY(!vm.state().hasError());
        // Maya and Ben make two; a tap counted twice would give three.
        QCOMPARE(memberCount(roll.id), 2);

        // A new form looks the code up again, and this time the preview knows Ben as a member.
        JoinGroupViewModel again(m_ben->services());
        again.setInitialCode(roll.inviteCode);
        again.componentComplete();
        QTRY_VERIFY_WITH_TIMEOUT(again.state().hasPreview(), 20000);
        QVERIFY(again.state().alreadyMember());
        QCOMPARE(again.state().primaryLabel(), QStringLiteral("Open roll"));
        again.openOrJoin();
        // Compared without waiting: for a member, openOrJoin() sets the id before it returns and
        // isJoining stays false.
        QCOMPARE(again.state().joinedGroupId, std::optional<QString>(roll.id));
        QVERIFY(!again.state().isJoining);
        QCOMPARE(memberCount(roll.id), 2);
    }

    // The invite is revoked after the preview has loaded, so the form shows a roll that can no
    // longer be joined. The join has to fail on the invite's present state and leave the preview
    // up with the error.
    void failedJoinKeepsThePreview()
    {
        const Group roll = makeRoll(QStringLiteral("Closing"), QString());
        JoinGroupViewModel vm(m_ben->services());
        vm.setInitialCode(roll.inviteCode);
        vm.componentComplete();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasPreview(), 20000);
        QVERIFY(sync(m_maya->groupRepository().revokeInvite(roll.id)).isOk());
        vm.openOrJoin();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasError(), 20000);
        QCOMPARE(vm.state().error, AppError::inviteExpired());
        QCOMPARE(vm.state().previewErrorMessage(), QStringLiteral("That invite link has expired"));
        QVERIFY(vm.state().hasPreview());
        QVERIFY(!vm.state().joinedGroupId);
        // Only Maya is counted, so the failed join wrote no membership.
        QCOMPARE(memberCount(roll.id), 1);
        // Back to the code, which keeps its error.
        vm.clearPreview();
        QVERIFY(!vm.state().hasPreview());
        QCOMPARE(vm.state().code, roll.inviteCode);
        QVERIFY(vm.state().hasError());
    }
};

QTEST_MAIN(TestJoinGroupViewModel)
#include "tst_joingroupviewmodel.moc"
