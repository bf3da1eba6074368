// What the real app costs while nobody touches it: on a signed-in profile
// with a roll of photos, each screen is opened as a person would, left to
// settle, then watched for a while. Reports the process's CPU time as a share
// of one core, the frames drawn, and per frame the GUI thread's CPU time and
// the scene-graph sync (which the GUI thread waits for).
// With --taps it times the taps that open a screen or a cover instead: from
// the tap (for a long press, from the selection it starts) to the first frame
// that draws what it opens, in wall time and in the GUI thread's CPU time,
// then the GUI thread's CPU time per frame until the screen has come to rest.
// Run under a display: xvfb-run -a build/bench/Idle/bench_idle [SECONDS | --taps]
#include "Domain/Repositories/PhotoRepository.h"
#include "Journey/AppUnderTest.h"
#include "Journey/ScreenNames.h"
#include "../Support/CpuTime.h"
#include "Support/Pictures.h"
#include "Support/Seed.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QQmlDebuggingEnabler>
#include <QQuickItem>
#include <QQuickWindow>

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <cstdio>

using namespace brelic;
using brelic::testing::AppUnderTest;
using brelic::testing::sync;
using brelic::testing::WindowDriver;

namespace {

// Brings up the app with a new account and a roll of four uploaded pictures, then walks its
// screens by simulated taps, either watching each at rest or timing the taps themselves.
// FrameCounter hangs on the window's signals and keeps running totals; both modes read those
// totals and the CPU clocks before and after a span and print the differences. It must be built on
// the GUI thread, because it takes that thread's clock as it is constructed. For a tap, a watch is
// armed before the press, the target is found as a frame begins, and the moment is stamped when
// that frame is swapped. The order of screens matters: each step leaves the app where the next tap
// expects it.
double clockMillis(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double steadyMillis() { return clockMillis(CLOCK_MONOTONIC); }

// Call it on the thread to be measured. The id it returns can then be read from other threads,
// which is how the frame callback samples the GUI thread's time.
clockid_t thisThreadClock()
{
    clockid_t c{};
    pthread_getcpuclockid(pthread_self(), &c);
    return c;
}

// Visible at all: drawn at some opacity, however faint.
bool drawn(const QQuickItem *item)
{
    // A missing item counts as not drawn, so a target that has not been created yet can be polled.
    if (!item || !item->isVisible())
        return false;
    qreal opacity = 1;
    // Opacity multiplies down the tree: 0.02 inside a parent at 0.5 gives 0.01 and still counts,
    // while a single zero anywhere above hides the item.
    for (const QQuickItem *i = item; i; i = i->parentItem())
        opacity *= i->opacity();
    return opacity > 0;
}

// Frames and sync time, counted on whichever thread renders; and the first
// frame that draws what `watch` looks for, checked as each frame begins on the
// GUI thread (the check's own CPU time is kept apart).
class FrameCounter {
public:
    explicit FrameCounter(QQuickWindow *window)
    {
        // A direct connection runs this on the thread that emits the signal. Queued to the GUI
        // thread, the stamp would wait for that thread to be free and come out late.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                ++m_frames;
                // The exchange takes the pending mark, so one swap is stamped for each find and
                // later frames leave the times alone.
                if (m_seenPending.exchange(false)) {
                    m_seenAt = steadyMillis();
                    m_guiAtSeen = clockMillis(m_gui);
                    // Set last, so whoever reads m_seen as true finds both times already written.
                    m_seen = true;
                }
            },
            Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterAnimating, window, [this] {
            // Nothing is searched when no watch is armed, when the target was already found, or
            // while its frame is still on the way to the screen.
            if (!m_watch || m_seen || m_seenPending)
                return;
            // Walking the item tree costs GUI time the app itself would not spend, so it is added
            // up separately and taken off in guiAtSeen().
            const double before = clockMillis(m_gui);
            const bool found = m_watch();
            m_checkMillis += clockMillis(m_gui) - before;
            // Only marked here: the frame is just beginning, and the time that counts is when it
            // has been swapped.
            if (found)
                m_seenPending = true;
        });
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [this] {
                m_syncStart = steadyMillis();
                // The first synchronisation tells which thread renders, and its clock is
                // remembered from then on.
                if (!m_renderClockSet.exchange(true))
                    pthread_getcpuclockid(pthread_self(), &m_renderClock);
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::afterSynchronizing, window,
            [this] { m_syncMicros += qint64((steadyMillis() - m_syncStart) * 1000); }, Qt::DirectConnection);
    }
    // Looks for `found` from the next frame on.
    void watch(std::function<bool()> found)
    {
        // Clears the previous result before the new predicate goes in. An empty function switches
        // watching off.
        m_seen = false;
        m_seenPending = false;
        m_checkMillis = 0;
        m_watch = std::move(found);
    }
    bool seen() const { return m_seen; }
    double seenAt() const { return m_seenAt; }
    // The GUI thread's CPU time when the frame was swapped, less the checks.
    double guiAtSeen() const { return m_guiAtSeen - m_checkMillis; }
    // Stops growing once the target is found, because the check returns early from then on.
    double checkMillis() const { return m_checkMillis; }
    int frames() const { return m_frames; }
    double syncMillis() const { return m_syncMicros / 1000.0; }
    // Zero until the first synchronisation. With a render loop that has no thread of its own, this
    // is the GUI thread's clock.
    double renderThreadMillis() const { return m_renderClockSet ? clockMillis(m_renderClock) : 0; }

private:
    // The atomics are written while rendering and read from the GUI thread.
    std::atomic<int> m_frames{0};
    std::atomic<qint64> m_syncMicros{0};
    double m_syncStart = 0;
    std::atomic<bool> m_renderClockSet{false};
    clockid_t m_renderClock{};
    const clockid_t m_gui = thisThreadClock();
    std::function<bool()> m_watch;
    double m_checkMillis = 0;
    std::atomic<bool> m_seenPending{false};
    std::atomic<bool> m_seen{false};
    std::atomic<double> m_seenAt{0};
    std::atomic<double> m_guiAtSeen{0};
};

// The moment a view model's state first reads `selecting`.
class SelectionStart : public QObject {
    Q_OBJECT
public:
    // The view model is known only as a QObject, so its signal is looked up by name and connected
    // through meta-methods; it must declare stateChanged() without arguments.
    explicit SelectionStart(QObject *viewModel) : m_viewModel(viewModel)
    {
        const QMetaObject *meta = viewModel->metaObject();
        QObject::connect(viewModel, meta->method(meta->indexOfSignal("stateChanged()")), this,
                         metaObject()->method(metaObject()->indexOfSlot("stateChanged()")));
    }
    // Zero means not yet started, since the steady clock reads above zero.
    bool started() const { return m_startedAt > 0; }
    double startedAt() const { return m_startedAt; }
    double guiAtStart() const { return m_guiAtStart; }

public slots:
    void stateChanged()
    {
        // Only the first change to selecting is kept; later state changes must not move the time.
        if (m_startedAt > 0)
            return;
        const QVariant state = m_viewModel->property("state");
        const QMetaObject *meta = QMetaType(state.metaType()).metaObject();
        // The state is a gadget inside a QVariant, so `selecting` is read by name through its
        // meta-object. A state without that property reads as false and is passed over.
        if (!meta || !meta->property(meta->indexOfProperty("selecting")).readOnGadget(state.constData()).toBool())
            return;
        m_startedAt = steadyMillis();
        m_guiAtStart = clockMillis(thisThreadClock());
    }

private:
    QObject *m_viewModel;
    double m_startedAt = 0;
    double m_guiAtStart = 0;
};

// Encodes a 1200 by 900 test picture in memory, one colour per photo so that the uploads differ.
QByteArray jpeg(QColor colour)
{
    const QImage image = testing::discPicture(QSize(1200, 900), colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Each tap from a screen at rest: to the first frame drawing `target`, then
// until the window rests again.
int timeTaps(AppUnderTest &a, FrameCounter &frames, const Group &roll, const std::function<bool()> &back,
             const std::function<QQuickItem *(const QString &)> &startingWith)
{
    WindowDriver &ui = *a.ui;
    const clockid_t gui = thisThreadClock();
    printf("%-28s %14s %14s %12s %14s\n", "tap", "to frame ms", "GUI CPU ms", "frames", "GUI ms/frame");
    printf("%-28s %14s %14s %12s %14s\n", "", "(wall)", "to frame", "to rest", "to rest");
    // `press` starts the tap and returns the moment (wall, GUI CPU) it counts from.
    auto timeTap = [&](const char *label, QQuickItem *from, const std::function<std::pair<double, double>()> &press,
                    const QString &target) {
        // The tap may start only from a screen at rest; otherwise frames of an earlier animation
        // would be charged to it.
        if (!from || !ui.waitSettled(from, 30000)) {
            printf("%-28s not reached (%s)\n", label, qPrintable(ui.moving()));
            return;
        }
        QTest::qWait(300);
        // The watch holds `target` by reference, so every way out of this function after this line
        // disarms it with an empty function.
        frames.watch([&] { return drawn(ui.item(target)); });
        const int frames0 = frames.frames();
        const auto [startWall, startGui] = press();
        // A start time of zero is how a press reports that it never took effect, as when a hold
        // began no selection.
        if (startWall <= 0 || !QTest::qWaitFor([&] { return frames.seen(); }, 20000)) {
            printf("%-28s never drawn\n", label);
            frames.watch({});
            return;
        }
        const double check0 = frames.checkMillis();
        ui.waitSettled(ui.item(target), 30000);
        const double guiAll = clockMillis(gui) - startGui - frames.checkMillis() + check0;
        frames.watch({});
        const int n = frames.frames() - frames0;
        // The frame time is averaged over all frames up to rest, and the guard avoids dividing by
        // zero when none was drawn.
        printf("%-28s %14.1f %14.1f %12d %14.2f\n", label, frames.seenAt() - startWall, frames.guiAtSeen() - startGui, n,
               n ? guiAll / n : 0.0);
        fflush(stdout);
    };
    // Only stores the item, so it may be called with null: timeTap() rejects a null item before it
    // presses. The centre is worked out at the press, after the screen has settled, so it matches
    // where the item came to rest.
    auto click = [&](QQuickItem *item) {
        return [&, item]() -> std::pair<double, double> {
            const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            QTest::mousePress(a.view.get(), Qt::LeftButton, {}, centre);
            // A tap acts on its release.
            const double wall = steadyMillis(), cpu = clockMillis(gui);
            QTest::mouseRelease(a.view.get(), Qt::LeftButton, {}, centre);
            return {wall, cpu};
        };
    };

    QQuickItem *card = ui.waitFor(QStringLiteral("rollCard_") + roll.id);
    timeTap("open the roll", card, click(card), QStringLiteral("groupHeader"));
    // Found by prefix because the rest of the name is not known here.
    QQuickItem *hero = startingWith(QStringLiteral("hero_"));
    timeTap("open the viewer", hero, click(hero), QStringLiteral("bottomControls"));
    // Closes the viewer and waits for the pager to go, so the next tap lands on the roll and not
    // on a cover still leaving.
    ui.tap(ui.within(QStringLiteral("topControls"), QStringLiteral("closeButton")));
    (void)QTest::qWaitFor([&] { return !WindowDriver::shown(ui.item(QStringLiteral("pager"))); }, 10000);

    QQuickItem *settings = ui.within(QStringLiteral("groupHeader"), QStringLiteral("settingsButton"));
    timeTap("open the roll's settings", settings, click(settings), QStringLiteral("detailsRow"));
    back();

    // The camera's gate comes first on a new profile: give access once.
    ui.tap(ui.within(QStringLiteral("bottomBar"), QStringLiteral("shutter")));
    // The gate is passed in an untimed visit, so the timed opening below goes straight to the
    // camera's content.
    if (ui.waitFor(QStringLiteral("cameraGate"), 5000)) {
        ui.tap(ui.within(QStringLiteral("cameraGate"), QStringLiteral("gateButton")));
        ui.tap(QStringLiteral("allowAccess"));
    }
    // Waits until the camera is really up before leaving it; going back earlier could interrupt
    // its opening.
    ui.within(QStringLiteral("cameraContent"), QStringLiteral("shutter"), 15000);
    back();
    (void)QTest::qWaitFor([&] { return !WindowDriver::shown(ui.item(QStringLiteral("cameraContent"))); }, 10000);
    QQuickItem *shutter = ui.within(QStringLiteral("bottomBar"), QStringLiteral("shutter"));
    timeTap("open the camera", shutter, click(shutter), QStringLiteral("cameraContent"));
    back();
    (void)QTest::qWaitFor([&] { return !WindowDriver::shown(ui.item(QStringLiteral("cameraContent"))); }, 10000);

    // A long press counts from the selection it starts, not from the press.
    hero = startingWith(QStringLiteral("hero_"));
    // The slot serves only to reach its parent, whose direct child named viewModel holds the
    // selection state.
    QQuickItem *slot = ui.item(QStringLiteral("selectionSlot"));
    QObject *viewModel = slot && slot->parentItem()
                             ? slot->parentItem()->findChild<QObject *>(QStringLiteral("viewModel"), Qt::FindDirectChildrenOnly)
                             : nullptr;
    if (!viewModel) {
        printf("%-28s no view model\n", "enter selection");
        return 1;
    }
    // Connected before the press so that the change to selecting cannot be missed.
    SelectionStart selection(viewModel);
    timeTap("enter selection (hold)", hero, [&]() -> std::pair<double, double> {
        const QPoint centre = hero->mapToScene(QPointF(hero->width() / 2, hero->height() / 2)).toPoint();
        QTest::mousePress(a.view.get(), Qt::LeftButton, {}, centre);
        // Waiting runs the event loop with the button still down, which lets the long press be
        // recognised. The release follows whether it was or not, so the mouse is not left pressed.
        const bool held = QTest::qWaitFor([&] { return selection.started(); }, 10000);
        QTest::mouseRelease(a.view.get(), Qt::LeftButton, {}, centre);
        // The zeros tell timeTap() that there is no start to count from.
        return held ? std::pair{selection.startedAt(), selection.guiAtStart()} : std::pair{0.0, 0.0};
    }, QStringLiteral("selectionBar"));
    a.stop();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before the app is created, so it is in the environment for whatever reads it during
    // start-up.
    qputenv("BRELIC_CAMERA", "fake");
    // Lets qmlprofiler attach (it passes -qmljsdebugger); off otherwise.
    if (qEnvironmentVariableIsSet("BENCH_QML_PROFILE"))
        QQmlDebuggingEnabler::enableDebugging(true);
    QGuiApplication app(argc, argv);
    const bool taps = argc > 1 && !std::strcmp(argv[1], "--taps");
    // Text that is not a number gives 0 from atoi and is raised to 1, as is a zero or negative
    // count. Without an argument each screen is watched for 10 seconds.
    const int seconds = argc > 1 && !taps ? std::max(1, atoi(argv[1])) : 10;

    // Declared before the app so that it outlives it.
    testing::TestBackend backend;
    AppUnderTest a;
    if (const QString error = a.start(backend, QStringLiteral("idle")); !error.isEmpty()) {
        fprintf(stderr, "the app did not start: %s\n", qPrintable(error));
        return 1;
    }
    WindowDriver &ui = *a.ui;
    if (!a.passIntroduction())
        return 1;
    testing::signUp(*a.container, QStringLiteral("Maya"), QStringLiteral("maya@example.com"));
    if (!a.phaseIs(RootViewModel::Phase::home))
        return 1;

    // Two rolls; the newer one with a few photos uploaded through the real queue.
    testing::createRoll(*a.container, QStringLiteral("Older roll"));
    const Group roll = testing::createRoll(*a.container, QStringLiteral("Lisbon"));
    // Lives to the end of main(), so the picture files stay in place while the upload queue works.
    QTemporaryDir files;
    const QList<QColor> colours{QColor(0x7a, 0x4b, 0x2a), QColor(0x2d, 0x5a, 0x7b), QColor(0x8c, 0x6d, 0x1f),
                                QColor(0x3b, 0x6e, 0x4a)};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < colours.size(); ++i) {
        const QString path = files.filePath(QStringLiteral("photo_%1.jpg").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(jpeg(colours.at(i)));
        // Closed before it is queued, so the whole picture is on disk when the path is handed
        // over.
        file.close();
        // Capture times are a minute apart and in the past: the first photo is dated 240,000 ms
        // before now, the fourth 60,000 ms.
        if (!sync(a.container->photoRepository().enqueueUpload(roll.id, QUrl::fromLocalFile(path), std::nullopt,
                                                               now - (colours.size() - i) * 60'000))
                 .isOk())
            return 1;
    }
    int uploaded = 0;
    // Each page replaces the count instead of adding to it. The subscription is held in a variable
    // because the wait below depends on its updates.
    auto watch = a.container->photoRepository().observePhotos(roll.id, PhotoFilter::all()).subscribe([&](PhotoPage page) {
        uploaded = int(page.photos.size());
    });
    if (!QTest::qWaitFor([&] { return uploaded == colours.size(); }, 120000)) {
        fprintf(stderr, "the photos were not uploaded\n");
        return 1;
    }

    FrameCounter frames(a.view.get());
    const clockid_t gui = thisThreadClock();
    // Calls the root item's own back() and reports whether something was popped. If the call
    // fails, the empty QVariant reads as false, which also ends the loop that goes back to the
    // root.
    auto back = [&] {
        QVariant popped;
        QMetaObject::invokeMethod(a.view->rootObject(), "back", Q_RETURN_ARG(QVariant, popped));
        return popped.toBool();
    };
    auto startingWith = [&](const QString &prefix) {
        return ui.waitFor([&] { return ui.find([&](QQuickItem *i) { return i->objectName().startsWith(prefix); }); });
    };
    // Tap timing takes over from here with the same seeded app, and does its own a.stop().
    if (taps)
        return timeTaps(a, frames, roll, back, startingWith);

    printf("%-34s %8s %8s %8s %10s %10s %10s\n", qPrintable(QStringLiteral("screen (idle %1 s)").arg(seconds)), "process",
           "GUI", "render", "frames/s", "GUI ms/fr", "sync ms/fr");
    auto measure = [&](const char *label, QQuickItem *subject) {
        if (!subject) {
            printf("%-34s not reached\n", label);
            return;
        }
        // A screen that does not settle is still measured, but the line names what kept moving, so
        // its figures can be read with that in mind.
        if (!ui.waitSettled(subject, 30000))
            printf("(%s still moved: %s)\n", label, qPrintable(ui.moving()));
        // The baselines are taken only after settling, so the entrance animation is not part of
        // the idle cost.
        const double wall0 = steadyMillis(), cpu0 = bench::processMillis(), gui0 = clockMillis(gui),
                     render0 = frames.renderThreadMillis(), sync0 = frames.syncMillis();
        const int frames0 = frames.frames();
        // Waits by running the event loop, so timers and animations go on as they would for a
        // person who just looks.
        QTest::qWait(seconds * 1000);
        // The time really elapsed is the divisor, not the seconds asked for, since the wait can
        // run over.
        const double wall = steadyMillis() - wall0;
        const int n = frames.frames() - frames0;
        const double guiMs = clockMillis(gui) - gui0;
        // A share of one core: 500 ms of CPU in 10,000 ms is 5.0%. The process figure can pass
        // 100% when several threads are busy.
        auto share = [wall](double ms) { return 100.0 * ms / wall; };
        // 600 frames in 10,000 ms print as 60.0 frames a second. A screen that drew nothing shows
        // 0 per frame instead of dividing by zero.
        printf("%-34s %7.1f%% %7.1f%% %7.1f%% %10.1f %10.2f %10.2f\n", label, share(bench::processMillis() - cpu0),
               share(guiMs), share(frames.renderThreadMillis() - render0), n * 1000.0 / wall, n ? guiMs / n : 0.0,
               n ? (frames.syncMillis() - sync0) / n : 0.0);
        fflush(stdout);
    };
    measure("home, entrances done", ui.waitFor(QStringLiteral("rollCard_") + roll.id));

    ui.tap(QStringLiteral("rollCard_") + roll.id);
    measure("roll (shutter pulses)", startingWith(QStringLiteral("hero_")));

    ui.tap(startingWith(QStringLiteral("hero_")));
    measure("viewer, bars shown", ui.waitFor(QStringLiteral("bottomControls"), 15000));
    // The pager must be gone before the header button behind it is tapped.
    ui.tap(ui.within(QStringLiteral("topControls"), QStringLiteral("closeButton")));
    (void)QTest::qWaitFor([&] { return !WindowDriver::shown(ui.item(QStringLiteral("pager"))); }, 10000);

    ui.tap(ui.within(QStringLiteral("groupHeader"), QStringLiteral("settingsButton")));
    measure("roll settings", ui.waitFor(QStringLiteral("detailsRow")));
    back();

    ui.tap(ui.within(QStringLiteral("bottomBar"), QStringLiteral("bottomMembersButton")));
    measure("members", ui.waitFor(QStringLiteral("memberList"), 10000));
    back();

    ui.tap(ui.within(QStringLiteral("bottomBar"), QStringLiteral("shutter")));
    // The gate is optional: if it does not show within 5 seconds, the walk goes on to the camera
    // itself.
    if (QQuickItem *gate = ui.waitFor(QStringLiteral("cameraGate"), 5000)) {
        ui.tap(ui.within(QStringLiteral("cameraGate"), QStringLiteral("gateButton")));
        ui.tap(QStringLiteral("allowAccess"));
        Q_UNUSED(gate);
    }
    measure("camera (brackets breathe)", ui.within(QStringLiteral("cameraContent"), QStringLiteral("shutter"), 15000));
    back();
    (void)QTest::qWaitFor([&] { return !WindowDriver::shown(ui.item(QStringLiteral("cameraContent"))); }, 10000);

    // Pops whatever is still open until back() reports nothing left, because the tab tapped next
    // belongs to the root screen.
    while (back()) {
    }
    ui.tap(testing::names::shell::tab_ + QStringLiteral("You"));
    measure("profile", ui.within(QStringLiteral("scroller"), QStringLiteral("header"), 10000));

    a.stop();
    return 0;
}

#include "bench_idle.moc"
