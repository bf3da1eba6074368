// Live latency as a person sees it: a second process (live_peer) commits to a
// roll this app shows, and the time runs until the first frame of this
// window that shows the change. Both sides read the machine-wide steady clock.
//   activity:  the feed's new top row as the peer joins and leaves
//   home:      the roll card's counts as the peer joins and leaves
//   home-200:  the card of the newest of 200 rolls as the peer joins and leaves
// Run under a display: xvfb-run -a build/bench/Live/bench_live [SAMPLES]
#include "App/AppContainer.h"
#include "App/Launch/AppLaunch.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Journey/WindowDriver.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Root/RootViewModel.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_RootPlugin)

using namespace brelic;
using testing::WindowDriver;

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Stamps the swap of the first frame synchronised after `read` changed. The
// read runs on the GUI thread before each frame's sync; the sync and swap
// signals come from the render thread.
class FrameProbe : public QObject {
public:
    explicit FrameProbe(QQuickWindow *window) : m_window(window)
    {
        connect(window, &QQuickWindow::afterAnimating, this, [this] {
            if (m_stage == kWatching && m_read() != m_before)
                m_stage = kChanged;
        });
        connect(
            window, &QQuickWindow::afterSynchronizing, this,
            [this] {
                int expected = kChanged;
                m_stage.compare_exchange_strong(expected, kSynced);
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (m_stage == kSynced) {
                    m_swappedAt = steadyNs();
                    m_stage = kShown;
                }
            },
            Qt::DirectConnection);
    }
    void watch(std::function<QString()> read)
    {
        m_read = std::move(read);
        m_before = m_read();
        m_stage = kWatching;
    }
    bool shown() const { return m_stage == kShown; }
    qint64 swappedAt() const { return m_swappedAt; }
    QString now() const { return m_read(); }

private:
    enum { kIdle, kWatching, kChanged, kSynced, kShown };
    QQuickWindow *m_window;
    std::function<QString()> m_read;
    QString m_before;
    std::atomic<int> m_stage{kIdle};
    std::atomic<qint64> m_swappedAt{0};
};

class Peer {
public:
    bool start(const QString &backendDir, const QString &profileDir)
    {
        m_process.start(QStringLiteral(LIVE_PEER), {backendDir, profileDir});
        return line().startsWith(QLatin1String("ready "));
    }
    // Sends one command; the commit's start time once the peer reports it.
    std::optional<qint64> send(const QString &command)
    {
        m_process.write(command.toUtf8() + '\n');
        const QString stamp = line();
        if (!stamp.startsWith(QLatin1String("t ")))
            return std::nullopt;
        m_pendingReply = true;
        return stamp.mid(2).toLongLong();
    }
    bool finish()
    {
        if (!m_pendingReply)
            return true;
        m_pendingReply = false;
        const QString reply = line();
        if (!reply.startsWith(QLatin1String("ok ")))
            fprintf(stderr, "peer: %s\n", qPrintable(reply));
        return reply.startsWith(QLatin1String("ok "));
    }
    void stop()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }

private:
    // Waits in the event loop: the object store answers from this thread.
    QString line()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < 60000 && m_process.state() != QProcess::NotRunning)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!m_process.canReadLine()) {
            fprintf(stderr, "peer gave no answer: %s\n", m_process.readAllStandardError().constData());
            return {};
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
    bool m_pendingReply = false;
};

void report(const char *what, std::vector<double> ms)
{
    if (ms.empty()) {
        printf("%-10s no samples\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&ms](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
    printf("%-10s n=%zu  median %6.1f ms  p95 %6.1f ms  min %6.1f  max %6.1f\n", what, ms.size(), at(0.5), at(0.95),
           ms.front(), ms.back());
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, atoi(argv[1])) : 50;

    testing::TestBackend backend;
    AppContainer &container = backend.sharedContainer(QStringLiteral("app"));
    if (!testing::sync(container.authRepository().signUpWithEmail(
                           QStringLiteral("Maya"), QStringLiteral("maya@example.com"), QStringLiteral("correct horse")))
             .isOk())
        return 1;
    GroupRepository &groups = container.groupRepository();
    auto makeRoll = [&groups](const QString &name) {
        return testing::sync(groups.createGroup(name, std::nullopt, std::nullopt)).value();
    };
    makeRoll(QStringLiteral("Older roll"));
    const Group roll = makeRoll(QStringLiteral("Live roll"));

    RootViewModel root(container.services());
    QQuickView view;
    if (!loadRootView(view, root))
        return 1;
    view.show();
    WindowDriver ui(&view);
    if (waitUntil([&] { return root.phase() == RootViewModel::Phase::onboarding; }, 5000)) {
        for (int page = 0; page < 3; ++page)
            ui.tap(QStringLiteral("primaryButton"));
    }
    if (!waitUntil([&] { return root.phase() == RootViewModel::Phase::home; })) {
        fprintf(stderr, "the app never reached home\n");
        return 1;
    }

    Peer peer;
    if (!peer.start(backend.backendDir(), backend.profile(QStringLiteral("peer")).profileDir)) {
        fprintf(stderr, "the peer did not start\n");
        return 1;
    }
    FrameProbe probe(&view);

    // One sample: the peer's commit, then this window's first frame showing it.
    auto measure = [&](const QString &command, const std::function<QString()> &read) -> std::optional<double> {
        probe.watch(read);
        const auto committedAt = peer.send(command);
        if (!committedAt)
            return std::nullopt;
        const bool shown = waitUntil([&] { return probe.shown(); });
        if (!peer.finish() || !shown) {
            fprintf(stderr, "not shown after %s (still %s)\n", qPrintable(command), qPrintable(probe.now()));
            return std::nullopt;
        }
        return (probe.swappedAt() - *committedAt) / 1e6;
    };
    auto cardCounts = [&ui](const QString &rollId) {
        return [&ui, rollId]() -> QString {
            QQuickItem *card = ui.item(QStringLiteral("rollCard_") + rollId);
            QQuickItem *counts = card ? ui.item(QStringLiteral("counts"), card) : nullptr;
            return counts ? counts->property("text").toString() : QString();
        };
    };
    // Join then leave, each timed on what `read` shows.
    auto run = [&](const char *label, const Group &target, const std::function<QString()> &read) {
        std::vector<double> ms;
        bool inside = false;
        for (int i = 0; i < samples; ++i) {
            inside = i % 2 == 0;
            const auto sample = measure(inside ? QStringLiteral("join ") + target.inviteCode
                                               : QStringLiteral("leave ") + target.id,
                                        read);
            if (!sample)
                break;
            ms.push_back(*sample);
        }
        // The peer ends outside the roll whatever happened.
        if (inside && peer.send(QStringLiteral("leave ") + target.id))
            peer.finish();
        report(label, ms);
    };
    auto homeRun = [&](const char *label, const Group &target) {
        if (!ui.waitFor(QStringLiteral("rollCard_") + target.id, 20000)) {
            fprintf(stderr, "%s: the card is not on screen\n", label);
            return;
        }
        run(label, target, cardCounts(target.id));
    };

    // The feed's top row: "Ben joined ..." and "Ben left ..." take turns.
    ui.tap(QStringLiteral("tab_Activity"));
    if (ui.waitFor(QStringLiteral("feed"), 20000)) {
        run("activity", roll, [&ui]() -> QString {
            QQuickItem *list = ui.item(QStringLiteral("feed"));
            QQuickItem *top = nullptr;
            if (list)
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, top), Q_ARG(int, 0));
            QQuickItem *sentence = top ? ui.item(QStringLiteral("sentence"), top) : nullptr;
            return sentence ? sentence->property("text").toString() : QString();
        });
    }

    // A fresh home screen.
    ui.tap(QStringLiteral("tab_Home"));
    homeRun("home", roll);

    ui.tap(QStringLiteral("tab_You"));
    for (int i = 0; i < 197; ++i)
        makeRoll(QStringLiteral("Roll %1").arg(i));
    const Group newest = makeRoll(QStringLiteral("Newest roll"));
    ui.tap(QStringLiteral("tab_Home"));
    homeRun("home-200", newest);

    peer.stop();
    return 0;
}
