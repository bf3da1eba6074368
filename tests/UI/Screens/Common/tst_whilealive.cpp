// The guard a command awaits through: it resumes with the outcome while its
// view model lives, and with nothing once the view model has gone.
#include "UI/Screens/Common/WhileAlive.h"

#include "Support/Gate.h"

#include <QtTest>

#include <memory>
#include <optional>

using namespace brelic;

namespace {

// The 7 can be told apart from the empty optional that a vanished owner yields.
QCoro::Task<int> answerOnceOpen(testing::Gate *gate)
{
    co_await gate->pass();
    co_return 7;
}

// resumed is needed beside seen: an empty seen could also mean that the command is still waiting.
QCoro::Task<> command(QObject *owner, testing::Gate *gate, std::optional<int> *seen, bool *resumed)
{
    *seen = co_await ui::whileAlive(owner, answerOnceOpen(gate));
    *resumed = true;
}

} // namespace

class TestWhileAlive : public QObject {
    Q_OBJECT

private slots:
    void resumesWithTheOutcomeOnlyWhileTheOwnerLives_data()
    {
        QTest::addColumn<bool>("ownerGoes");
        QTest::newRow("owner lives") << false;
        QTest::newRow("owner destroyed while waiting") << true;
    }

    void resumesWithTheOutcomeOnlyWhileTheOwnerLives()
    {
        QFETCH(bool, ownerGoes);
        testing::Gate gate;
        gate.held = true;
        auto owner = std::make_unique<QObject>();
        std::optional<int> seen;
        bool resumed = false;

        // A QCoro task starts at once and runs on when its handle is dropped, so the command
        // already waits at the held gate here.
        command(owner.get(), &gate, &seen, &resumed);
        QVERIFY(!resumed);
        // The owner has to go before the gate opens, or the outcome could arrive while it still
        // lives.
        if (ownerGoes)
            owner.reset();
        gate.open();

        QTRY_VERIFY_WITH_TIMEOUT(resumed, 20000);
        QCOMPARE(seen, ownerGoes ? std::nullopt : std::optional(7));
    }
};

QTEST_GUILESS_MAIN(TestWhileAlive)
#include "tst_whilealive.moc"
