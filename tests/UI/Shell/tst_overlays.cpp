/*
 * Checks the overlay state behind dialogs and snackbars by driving an Overlays object directly,
 * with no screen. Snackbar tests mostly swap the timer for ManualClock, which records the
 * requested delays and lets the test choose when, and in which order, they end; one test waits on
 * the real timer. Dialog tests set a spec or use the confirm builders, press a way out through
 * performConfirm, performDismiss or requestDismiss, then check which closures ran and whether the
 * card is still up. The last test passes JavaScript functions tied to an owner object that may be
 * destroyed first.
 */
#include "UI/Shell/Overlays.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

using namespace brelic::ui;
using namespace std::chrono_literals;

namespace {

// A scheduler the test fires by hand; each started timer stays addressable.
struct ManualClock {
    struct Entry {
        std::chrono::milliseconds delay;
        std::function<void()> fire;
        bool cancelled = false;
    };
    // Shared with the handle given to Overlays, so an entry can still be fired after that handle,
    // or Overlays itself, is gone. The index is the order of the snack() calls, starting at 0.
    std::vector<std::shared_ptr<Entry>> started;

    // The returned function keeps a pointer to this clock, so the clock must outlive the Overlays
    // using it. The tests declare the clock first, which destroys it last.
    SnackbarScheduler scheduler() {
        return [this](std::chrono::milliseconds delay, std::function<void()> fire) {
            auto entry = std::make_shared<Entry>(Entry{delay, std::move(fire)});
            started.push_back(entry);
            struct Handle final : SnackbarTimer {
                std::shared_ptr<Entry> entry;
                // Only records the request. The callback stays in place so that a test can fire it
                // late.
                void cancel() override { entry->cancelled = true; }
            };
            auto handle = std::make_unique<Handle>();
            handle->entry = entry;
            return handle;
        };
    }
    // Fires even a cancelled timer, as a sleep that already ended would.
    void fire(int index) { started.at(index)->fire(); }
};

// A dialog with a title and nothing else set: no buttons and no dismiss handler, so a test adds
// just the part it checks.
DialogSpec spec(const QString &title) {
    DialogSpec s;
    s.title = title;
    return s;
}

}  // namespace

class TestOverlays : public QObject {
    Q_OBJECT
private slots:
    void startsEmpty() {
        Overlays overlays;
        QVERIFY(!overlays.dialog());
        QVERIFY(!overlays.snackbar());
        QVERIFY(!overlays.hasDialog());
        QVERIFY(!overlays.hasSnackbar());
    }

    // The three changes are the two snack() calls and the clearing by the second timer. The stale
    // first timer must add none, so a callback has to know whether its own snack is still the
    // current one.
    void newerSnackCutsOlderShort() {
        ManualClock clock;
        Overlays overlays(clock.scheduler());
        QSignalSpy changes(&overlays, &Overlays::snackbarChanged);
        overlays.snack(QStringLiteral("Saved"));
        overlays.snack(QStringLiteral("Copied"));
        QCOMPARE(overlays.snackbar(), std::optional<QString>(QStringLiteral("Copied")));
        QCOMPARE(clock.started.size(), size_t(2));
        QCOMPARE(clock.started[0]->delay, 3200ms);
        QCOMPARE(clock.started[1]->delay, 3200ms);
        QVERIFY(clock.started[0]->cancelled);
        // The first timer's sleep ends after the second call: it clears nothing.
        clock.fire(0);
        QCOMPARE(overlays.snackbar(), std::optional<QString>(QStringLiteral("Copied")));
        clock.fire(1);
        QVERIFY(!overlays.snackbar());
        QCOMPARE(changes.size(), 3);
    }

    // Whether a snackbar shows is separate from its text, since even a null string counts as
    // shown. Timer 0 belongs to that one, and 1 and 2 to the two equal texts. Firing 1 must leave
    // the text up, so a stale timer can't be recognised by comparing texts.
    void sameTextRestartsAndEmptyTextShows() {
        ManualClock clock;
        Overlays overlays(clock.scheduler());
        overlays.snack(QString());
        QVERIFY(overlays.hasSnackbar());
        QCOMPARE(overlays.snackbarText(), QString());
        overlays.snack(QStringLiteral("Again"));
        overlays.snack(QStringLiteral("Again"));
        QCOMPARE(clock.started.size(), size_t(3));
        clock.fire(1);
        QCOMPARE(overlays.snackbarText(), QStringLiteral("Again"));
        clock.fire(2);
        QVERIFY(!overlays.hasSnackbar());
    }

    // The clock still holds the callback after Overlays is destroyed, so the callback must notice
    // that its target is gone before touching it.
    void timerOutlivingOverlaysTouchesNothing() {
        ManualClock clock;
        auto overlays = std::make_unique<Overlays>(clock.scheduler());
        overlays->snack(QStringLiteral("Bye"));
        overlays.reset();
        clock.fire(0);  // must not crash
    }

    // Qt rounds a coarse timer's end to a whole second of the monotonic clock
    // when that is within 5%. Started where the rounding goes down, the text
    // must still stay its full 3.2 s.
    void realTimerClearsAfterItsDuration() {
        // Milliseconds into the current second of the monotonic clock, 0 to 999.
        const auto phase = [] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            return int(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
        };
        // Starting at 900, 3200 ms end at 4100, which is 100 ms past a whole second and within the
        // 5% margin of 160 ms. A coarse timer would round to 4000 and end after only 3100 ms. The
        // window's edges, 880 and 920, land at 4080 and 4120, which round the same way.
        QVERIFY(QTest::qWaitFor([&] { return phase() >= 880 && phase() < 920; }, 20000));

        Overlays overlays;
        QElapsedTimer elapsed;
        elapsed.start();
        overlays.snack(QStringLiteral("Queued"));
        QVERIFY(overlays.hasSnackbar());
        // The long limit only stops a hang on a slow machine. The real check is the lower bound
        // that follows.
        QTRY_VERIFY_WITH_TIMEOUT(!overlays.hasSnackbar(), 15000);
        QVERIFY2(elapsed.elapsed() >= Overlays::kSnackbarDuration.count(),
                 qPrintable(QStringLiteral("cleared after %1 ms").arg(elapsed.elapsed())));
    }

    void assignmentReplacesAndNilCloses() {
        Overlays overlays;
        QSignalSpy changes(&overlays, &Overlays::dialogChanged);
        bool oldCalled = false;
        DialogSpec first = spec(QStringLiteral("First"));
        first.onDismissRequest = [&] { oldCalled = true; };
        // The fields are label, filled, enabled, icon and perform, in that order. The enabled
        // field is a function, not a fixed value.
        first.dismiss = DialogSpec::Action{QStringLiteral("Cancel"), false, [] { return true; }, {},
                                           [&] { oldCalled = true; }};
        overlays.setDialog(first);
        // Read before the replacement, because dialogId() reports whichever dialog is current.
        const QString firstId = overlays.dialogId();
        overlays.setDialog(spec(QStringLiteral("Second")));
        QCOMPARE(overlays.dialogTitle(), QStringLiteral("Second"));
        QVERIFY(overlays.dialogId() != firstId);
        QVERIFY(!overlays.hasDismiss());
        QVERIFY(!oldCalled);
        overlays.setDialog(std::nullopt);
        QVERIFY(!overlays.hasDialog());
        QCOMPARE(changes.size(), 3);
    }

    // A handler takes the place of closing: with one set, the card stays until the handler itself
    // closes it. Without one, the tap closes the card.
    void dimTapUsesHandlerOrCloses() {
        Overlays overlays;
        int handled = 0;
        DialogSpec withHandler = spec(QStringLiteral("Stay"));
        withHandler.onDismissRequest = [&] { ++handled; };
        overlays.setDialog(withHandler);
        overlays.requestDismiss();
        QCOMPARE(handled, 1);
        QVERIFY(overlays.hasDialog());

        overlays.setDialog(spec(QStringLiteral("Go")));
        overlays.requestDismiss();
        QVERIFY(!overlays.hasDialog());
    }

    void buttonsRunOnlyTheirAction() {
        Overlays overlays;
        int confirmed = 0;
        int dismissed = 0;
        bool on = false;
        DialogSpec s = spec(QStringLiteral("Name"));
        // Captures `on` by reference, so flipping it later enables the button without setting the
        // dialog again. The enabled function must therefore be asked at each press, not once when
        // the dialog is shown.
        s.confirm = DialogSpec::Action{QStringLiteral("Save"), true, [&] { return on; }, QStringLiteral("checkmark"),
                                       [&] { ++confirmed; }};
        s.dismiss = DialogSpec::Action{QStringLiteral("Cancel"), false, [] { return false; }, {}, [&] { ++dismissed; }};
        overlays.setDialog(s);
        // A disabled main action does not respond; the dismiss button ignores `enabled`.
        QVERIFY(!overlays.confirmEnabled());
        overlays.performConfirm();
        overlays.performDismiss();
        QCOMPARE(confirmed, 0);
        QCOMPARE(dismissed, 1);
        on = true;
        QVERIFY(overlays.confirmEnabled());
        overlays.performConfirm();
        QCOMPARE(confirmed, 1);
        QVERIFY(overlays.hasDialog());  // the card never closes itself
        QVERIFY(overlays.confirmFilled());
        QCOMPARE(overlays.confirmIcon(), QStringLiteral("checkmark"));
    }

    // The card closes before the action runs, so the action can open another dialog without having
    // it closed straight after. The flag starts as true, so it turns false only if the action ran
    // and found no dialog.
    void confirmBuilderClosesThenRuns() {
        Overlays overlays;
        bool dialogOpenWhenConfirmed = true;
        int confirmed = 0;
        overlays.confirm(QStringLiteral("Delete roll?"), QStringLiteral("This can't be undone."),
                         QStringLiteral("Delete"), QStringLiteral("Cancel"), [&] {
                             ++confirmed;
                             dialogOpenWhenConfirmed = overlays.hasDialog();
                         });
        QVERIFY(overlays.hasConfirm());
        QVERIFY(!overlays.confirmFilled());
        QCOMPARE(overlays.dialogMessage(), QStringLiteral("This can't be undone."));
        QCOMPARE(overlays.confirmLabel(), QStringLiteral("Delete"));
        QCOMPARE(overlays.dismissLabel(), QStringLiteral("Cancel"));
        overlays.performConfirm();
        QCOMPARE(confirmed, 1);
        QVERIFY(!dialogOpenWhenConfirmed);

        // Both ways of declining close the card without running the action, so the count stays at
        // 1 from the earlier confirm.
        overlays.confirm(QStringLiteral("Leave?"), QString(), QStringLiteral("Leave"), QStringLiteral("Cancel"),
                         [&] { ++confirmed; });
        overlays.performDismiss();
        QVERIFY(!overlays.hasDialog());
        overlays.confirm(QStringLiteral("Leave?"), QString(), QStringLiteral("Leave"), QStringLiteral("Cancel"),
                         [&] { ++confirmed; });
        overlays.requestDismiss();
        QVERIFY(!overlays.hasDialog());
        QCOMPARE(confirmed, 1);
    }

    void confirmRunsEvenWhenOverlaysIsGone() {
        auto overlays = std::make_unique<Overlays>();
        int confirmed = 0;
        overlays->confirm(QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("OK"), QStringLiteral("Cancel"),
                          [&] { ++confirmed; });
        // Copied out because the dialog goes away with Overlays. The builder's closures try to
        // close the card first, so they must cope with a missing Overlays, and the confirm action
        // still has to run.
        const auto perform = overlays->dialog()->confirm->perform;
        const auto cancel = overlays->dialog()->dismiss->perform;
        overlays.reset();
        perform();
        cancel();
        QCOMPARE(confirmed, 1);
    }

    // Setting the second dialog replaces the spec that holds the closure now running. The closure
    // must be kept alive until it returns, or reading `captured` afterwards would use freed
    // memory.
    void performMayReplaceItsOwnDialog() {
        Overlays overlays;
        DialogSpec s = spec(QStringLiteral("Step 1"));
        QString captured = QStringLiteral("kept");
        s.confirm = DialogSpec::Action{QStringLiteral("Next"), false, [] { return true; }, {}, [&overlays, captured] {
                                           overlays.setDialog(spec(QStringLiteral("Step 2")));
                                           // The closure's own captures are still alive here.
                                           overlays.snack(captured);
                                       }};
        overlays.setDialog(s);
        overlays.performConfirm();
        QCOMPARE(overlays.dialogTitle(), QStringLiteral("Step 2"));
        QCOMPARE(overlays.snackbarText(), QStringLiteral("kept"));
    }

    // A screen that went while its dialog was up: its closures never run, and
    // every way out of the card still closes it.
    void goneOwnerCallsNothing_data() {
        // One row per way out: `press` picks it, `calls` is how many script calls are expected,
        // and `closed` says whether the card must be gone afterwards.
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("ownerAlive");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("closed");
        QTest::newRow("confirm") << "confirm" << false << 0 << true;
        QTest::newRow("dismiss") << "dismiss" << false << 0 << true;
        QTest::newRow("dim") << "dim" << false << 0 << true;
        QTest::newRow("confirm builder") << "builder" << false << 0 << true;
        // With the owner gone, the script deciding `enabled` isn't asked either, and the button
        // counts as disabled. The press therefore does nothing and the card stays up.
        QTest::newRow("guarded confirm") << "guarded" << false << 0 << false;
        // With a living owner, the plain dialog runs its action once and stays open, while the
        // builder's dialog also closes itself.
        QTest::newRow("confirm, owner still there") << "confirm" << true << 1 << false;
        QTest::newRow("confirm builder, owner still there") << "builder" << true << 1 << true;
    }
    void goneOwnerCallsNothing() {
        QFETCH(QString, press);
        QFETCH(bool, ownerAlive);
        QFETCH(int, calls);
        QFETCH(bool, closed);
        // Declared before Overlays so that it is destroyed after it, as the dialog holds functions
        // belonging to this engine.
        QJSEngine engine;
        engine.globalObject().setProperty(QStringLiteral("calls"), 0);
        // One function serves as every callback, so the single counter catches a call to any of
        // them, including `enabled`. It returns true, so as an `enabled` check it would let the
        // press through.
        const QJSValue bump = engine.evaluate(QStringLiteral("(function() { calls = calls + 1; return true })"));
        const QVariant perform = QVariant::fromValue(bump);
        auto owner = std::make_unique<QObject>();
        Overlays overlays;
        if (press == QLatin1String("builder")) {
            overlays.confirmDialog(QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("OK"),
                                   QStringLiteral("Cancel"), bump, owner.get());
        } else {
            QVariantMap confirm{{QStringLiteral("label"), QStringLiteral("OK")}, {QStringLiteral("perform"), perform}};
            if (press == QLatin1String("guarded"))
                confirm.insert(QStringLiteral("enabled"), perform);
            overlays.showDialog({{QStringLiteral("title"), QStringLiteral("T")},
                                 {QStringLiteral("owner"), QVariant::fromValue(owner.get())},
                                 {QStringLiteral("confirm"), confirm},
                                 {QStringLiteral("dismiss"), QVariantMap{{QStringLiteral("label"), QStringLiteral("No")},
                                                                         {QStringLiteral("perform"), perform}}},
                                 {QStringLiteral("onDismissRequest"), perform}});
        }
        // Destroyed after the dialog is shown and before the press, which is the moment under
        // test.
        if (!ownerAlive)
            owner.reset();
        if (press == QLatin1String("dismiss"))
            overlays.performDismiss();
        else if (press == QLatin1String("dim"))
            overlays.requestDismiss();
        else
            overlays.performConfirm();
        QCOMPARE(engine.globalObject().property(QStringLiteral("calls")).toInt(), calls);
        QCOMPARE(!overlays.hasDialog(), closed);
    }
};

// Creates the application object that the real-timer test needs for its event loop. The moc file
// is included after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
