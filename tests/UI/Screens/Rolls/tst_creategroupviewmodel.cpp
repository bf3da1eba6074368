// The new-roll form against the real repositories on a temporary backend.
#include "Data/Repository/Schema.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Support/Pictures.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Screens/Rolls/CreateGroupViewModel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace brelic;
using namespace brelic::ui;
using brelic::testing::sync;

namespace {

// The joiners hold three people together as one visible character: 2 + 1 + 2 + 1 + 2 UTF-16 units.
// A limit counted in units would be used up eight times too fast.
const QString kFamily = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");  // one character, 8 units
// Two regional indicators of two UTF-16 units each, drawn as one flag, so 45 flags are 180 units
// but 45 characters.
const QString kFlag = QStringLiteral("\U0001F1EB\U0001F1F7");

QString times(const QString &s, int n) { return s.repeated(n); }

// The names of the staged cover copies in a captures folder. The pick_ prefix keeps other files
// there out of the counts.
QStringList picks(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("pick_*")}, QDir::Files);
}

// A file that cannot be opened reads as empty bytes, so a comparison inside a polled condition
// just fails and is tried again.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Two containers share one temporary backend: one signs up as Maya, the other stays signed out.
// Each test builds its own view model, but the account, its rolls and the captures folder carry
// over from test to test, so roll counts are taken relative to a starting value and the cover test
// empties the folder first.
class TestCreateGroupViewModel : public QObject {
    Q_OBJECT

    testing::TestBackend m_backend;
    // Both containers are declared after m_backend. Members are destroyed in reverse order, so the
    // containers go before the backend they came from.
    std::unique_ptr<AppContainer> m_signedIn;
    std::unique_ptr<AppContainer> m_signedOut;
    QTemporaryDir m_files;

    // Writes a small single-colour PNG and returns its URL. Different colours give different
    // bytes, which is how the cover test tells a red pick from a blue one.
    QUrl imageFile(const QString &name, QColor color)
    {
        return testing::writePicture(testing::plainPicture({64, 48}, color), m_files.filePath(name), "PNG");
    }

    // Turns the observed roll list into a plain value: it subscribes, runs the event loop until
    // the first list arrives and returns that. The callback writes to locals by reference, so sub
    // is declared after them and is destroyed before them.
    QList<Group> myGroups()
    {
        QList<Group> seen;
        bool got = false;
        auto sub = m_signedIn->groupRepository().observeMyGroups().subscribe([&](QList<Group> g) {
            seen = std::move(g);
            got = true;
        });
        // QVERIFY returns without a value and cannot be used in a function that returns a list, so
        // a timeout ends the process instead.
        if (!QTest::qWaitFor([&] { return got; }, 20000))
            qFatal("no roll list");
        return seen;
    }

private slots:
    // Qt Test runs this once before the test functions and skips them if it fails, so they can
    // rely on the signed-in account.
    void initTestCase()
    {
        m_signedIn = m_backend.container(QStringLiteral("maya"));
        auto user = sync(m_signedIn->authRepository().signUpWithEmail(
            QStringLiteral("Maya"), QStringLiteral("maya@example.com"), QStringLiteral("secret1")));
        QVERIFY(user.isOk());
        // No sign-up follows for this one, so a create from it ends in notAuthenticated.
        m_signedOut = m_backend.container(QStringLiteral("nobody"));
    }

    // The limits are 50 characters for a name and 160 for a description. The name counter shows
    // what is left once 40 characters are reached (50 - 40 gives "10 left"), while the description
    // counter shows what is used. For a refused text the expected counter is that of the still
    // empty form: nothing for a name, "0/160" for a description.
    void editingLimits_data()
    {
        QTest::addColumn<bool>("isName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("counter");

        QTest::newRow("name 39: no counter") << true << QString(39, u'a') << true << QString();
        QTest::newRow("name 40: 10 left") << true << QString(40, u'a') << true << QStringLiteral("10 left");
        QTest::newRow("name 50: 0 left") << true << QString(50, u'a') << true << QStringLiteral("0 left");
        QTest::newRow("name 51 refused") << true << QString(51, u'a') << false << QString();
        // Fifty families are 400 UTF-16 units and still fit, which shows that the limit counts
        // visible characters.
        QTest::newRow("name 50 emoji families") << true << times(kFamily, 50) << true << QStringLiteral("0 left");
        QTest::newRow("name 51 emoji families") << true << times(kFamily, 51) << false << QString();
        QTest::newRow("name 45 flags") << true << times(kFlag, 45) << true << QStringLiteral("5 left");
        QTest::newRow("description 160") << false << QString(160, u'd') << true << QStringLiteral("160/160");
        QTest::newRow("description 161 refused") << false << QString(161, u'd') << false << QStringLiteral("0/160");
        QTest::newRow("description 160 flags") << false << times(kFlag, 160) << true << QStringLiteral("160/160");
        QTest::newRow("description with line breaks") << false << QStringLiteral("a\nb") << true
                                                       << QStringLiteral("3/160");
    }

    // The setter's result, the held text and the counter must agree. The form is new for each row,
    // so a refused text has to leave the field empty and not cut to the limit.
    void editingLimits()
    {
        QFETCH(bool, isName);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, counter);

        CreateGroupViewModel vm(m_signedIn->services());
        const bool took = isName ? vm.setName(text) : vm.setDescription(text);
        QCOMPARE(took, accepted);
        const QString held = isName ? vm.state().name : vm.state().description;
        QCOMPARE(held, accepted ? text : QString());
        QCOMPARE(isName ? vm.state().nameSupportingText() : vm.state().descriptionCounter(), counter);
    }

    void failureShowsErrorUntilANameEdit()
    {
        CreateGroupViewModel vm(m_signedOut->services());
        // Blank names (spaces and tabs) start nothing.
        vm.setName(QStringLiteral(" \t\u00A0"));
        QVERIFY(!vm.state().canSubmit());
        // Checked without running the event loop, so the blank name must be turned down inside
        // create() itself.
        vm.create();
        QVERIFY(!vm.state().isCreating);

        vm.setName(QStringLiteral("Ski Trip"));
        QVERIFY(vm.state().canSubmit());
        vm.create();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasError(), 20000);
        QVERIFY(!vm.state().isCreating);
        QCOMPARE(vm.state().error, AppError::notAuthenticated());
        QCOMPARE(vm.state().errorMessage(), QStringLiteral("You need to be signed in"));
        QVERIFY(!vm.state().created);

        // A description edit or an over-long name keeps the error; an accepted name edit clears it.
        vm.setDescription(QStringLiteral("x"));
        vm.setName(QString(51, u'a'));
        QVERIFY(vm.state().hasError());
        // The refused 51 characters left "Ski Trip" in the field, so this sets the text it already
        // holds. Being accepted is what clears the error, not a difference in the text.
        vm.setName(vm.state().name);
        QVERIFY(!vm.state().hasError());

        // A state built by hand reaches the fallback wording without needing a backend that fails
        // in an unknown way.
        CreateGroupUiState silent;
        silent.error = AppError::unknown();
        QCOMPARE(silent.errorMessage(), QStringLiteral("Couldn't create the roll"));
    }

    // Shows that a second create() during the first sends nothing, and that the roll is made from
    // the values held at the tap. No other test here leaves a "Ski Trip" in this account, so
    // counting that name is enough.
    void oneRollPerDoubleTapFromTheTappedState()
    {
        const int before = int(myGroups().size());
        CreateGroupViewModel vm(m_signedIn->services());
        QSignalSpy changes(&vm, &CreateGroupViewModel::stateChanged);
        vm.setName(QStringLiteral("  Ski Trip "));
        vm.setDescription(QStringLiteral("  snow  and sun \t"));
        // Both calls run in the same event loop turn, so the second one meets a create that is
        // still under way.
        vm.create();
        vm.create();
        QVERIFY(vm.state().isCreating);
        QVERIFY(!vm.state().canSubmit());
        // Edits while the call runs do not change what is created.
        vm.setName(QStringLiteral("Other"));
        vm.setDescription(QString());

        QTRY_VERIFY_WITH_TIMEOUT(vm.state().created.has_value(), 20000);
        QVERIFY(!vm.state().isCreating);
        QVERIFY(!vm.state().hasError());
        // Spaces at the ends are trimmed while the double space inside the description stays. The
        // form itself holds "Other" and no description by now.
        const Group created = *vm.state().created;
        QCOMPARE(created.name, QStringLiteral("Ski Trip"));
        QCOMPARE(created.description, std::optional<QString>(QStringLiteral("snow  and sun")));
        QCOMPARE(vm.state().createdInviteCode(), created.inviteCode);
        QCOMPARE(created.inviteCode.size(), 6);

        // A later roll made directly lands after anything the second tap could have sent.
        QVERIFY(sync(m_signedIn->groupRepository().createGroup(QStringLiteral("Marker"), std::nullopt, std::nullopt))
                    .isOk());
        // One "Ski Trip" and the "Marker" make before + 2. The names are then counted as well,
        // because the total alone does not say which rolls were added.
        QTRY_COMPARE_WITH_TIMEOUT(int(myGroups().size()), before + 2, 20000);
        int skiTrips = 0;
        for (const Group &g : myGroups())
            skiTrips += g.name == QStringLiteral("Ski Trip") ? 1 : 0;
        QCOMPARE(skiTrips, 1);
    }

    void coverIsStagedReplacedAndCleanedUp()
    {
        const QString captures = m_signedIn->capturesDir();
        // Leftover copies would upset the exact counts of pick_ files further down.
        for (const QString &f : picks(captures))
            QFile::remove(QDir(captures).filePath(f));
        const QUrl red = imageFile(QStringLiteral("red.png"), Qt::red);
        const QUrl blue = imageFile(QStringLiteral("blue.png"), Qt::blue);

        // Held by pointer so that the form can be destroyed in the middle of the test.
        auto vm = std::make_unique<CreateGroupViewModel>(m_signedIn->services());
        vm->onCoverSelected({red});
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().hasCover(), 20000);
        const QString first = vm->state().coverUrl->toLocalFile();
        QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral("pick_")));
        QCOMPARE(bytesOf(first), bytesOf(red.toLocalFile()));

        // Clearing the picker keeps the cover.
        vm->onCoverSelected({});
        QCOMPARE(vm->state().coverUrl->toLocalFile(), first);

        // Two picks in one turn: the later one wins, whatever finishes first, and one copy is left.
        vm->onCoverSelected({red});
        vm->onCoverSelected({blue});
        // The conditions are polled together because they may come true in any order. A path other
        // than the first is not enough, since the second red copy has one too; the bytes single
        // out blue, and the count of one shows that the other copies are gone.
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().coverUrl->toLocalFile() != first
                                     && bytesOf(vm->state().coverUrl->toLocalFile()) == bytesOf(blue.toLocalFile())
                                     && picks(captures).size() == 1,
                                 20000);

        // A pick that cannot be read removes the cover, and its copy.
        vm->onCoverSelected({QUrl::fromLocalFile(m_files.filePath(QStringLiteral("missing.png")))});
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().hasCover(), 20000);
        // There is no wait here, so the copy must already be deleted when the state reports no
        // cover.
        QVERIFY(picks(captures).isEmpty());

        // A roll made with a cover gets it; the copy goes with the form.
        vm->onCoverSelected({red});
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().hasCover(), 20000);
        vm->setName(QStringLiteral("Covered"));
        vm->create();
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().created.has_value(), 30000);
        // The macro evaluates the whole expression on each try, so the lambda reads a fresh roll
        // list every time until the new roll carries a cover URL.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const Group &g : myGroups())
                    if (g.id == vm->state().createdId())
                        return g.coverPhotoUrl.has_value();
                return false;
            }(),
            20000);
        // The copy outlives a successful create and goes when the form is destroyed, with no event
        // loop turn in between.
        QCOMPARE(picks(captures).size(), 1);
        vm.reset();
        QVERIFY(picks(captures).isEmpty());
    }

    // Destroys the form while its create is running. With no view model left to ask, the outcome
    // is read from the roll list and the captures folder.
    void formLeftWhileCreatingStillCleansUp()
    {
        const QString captures = m_signedIn->capturesDir();
        auto vm = std::make_unique<CreateGroupViewModel>(m_signedIn->services());
        vm->onCoverSelected({imageFile(QStringLiteral("green.png"), Qt::green)});
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().hasCover(), 20000);
        vm->setName(QStringLiteral("Left behind"));
        vm->create();
        // Nothing runs the event loop between create() and this, so the form is gone before any
        // result can be delivered to it.
        vm.reset();
        // The create still runs to its end, then the copy goes.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const Group &g : myGroups())
                    if (g.name == QStringLiteral("Left behind"))
                        return true;
                return false;
            }() && picks(captures).isEmpty(),
            30000);
    }
};

QTEST_MAIN(TestCreateGroupViewModel)
#include "tst_creategroupviewmodel.moc"
