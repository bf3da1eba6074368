// Start of the `brelic` process to its first rendered frame, and to the first
// frame that shows the person's roll cards, on a signed-in profile with a few
// rolls: the app is launched with BRELIC_EXIT_AFTER_FIRST_FRAME=cards and
// reports its launch steps in ms since main(); this side times the whole thing
// from the spawn.
// Run under a display: xvfb-run -a build/bench/Startup/bench_startup [RUNS] [APP]
#include "App/AppContainer.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace brelic;

namespace {

// Sorts its own copy. An even count averages the middle pair: 10, 20, 30 and 50 give 25. No values
// give 0, which is what a step missing from the app's line shows in the table.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // The app's own environment, before this process picks its platform.
    QProcessEnvironment appEnv = QProcessEnvironment::systemEnvironment();
    // Set after appEnv was copied, so it applies to this process only and the app keeps the
    // caller's display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Ten runs by default; 0 or text that is no number becomes 1, so the medians have a value to
    // work on.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    // Another build of the app, to time it beside this one on the same machine state.
    const QString appPath = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(BRELIC_APP);

    testing::TestBackend backend;
    QTemporaryDir home;
    // In test mode QStandardPaths would ignore XDG_DATA_HOME and use its own test folders.
    QStandardPaths::setTestModeEnabled(false);
    // Has to be in place before the profile's paths are made below. The launched app is given the
    // same folder through appEnv.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    QCoreApplication::setApplicationName(QStringLiteral("Brelic"));
    const QString profile = QStringLiteral("startup");
    const auto paths = AppPaths::forProfile(profile, backend.backendDir());
    backend.writeConfig(paths->configFiles.first());
    {
        // The container lives only in this block, so it is destroyed before the first launch and
        // the app does not share the profile with it.
        QString error;
        auto container = AppContainer::create(*paths, &error, testing::TestBackend::cheapOptions());
        if (!container) {
            fprintf(stderr, "no container: %s\n", qPrintable(error));
            return 1;
        }
        if (!testing::sync(container->authRepository().signUpWithEmail(
                               QStringLiteral("Maya"), QStringLiteral("maya@example.com"), QStringLiteral("correct horse")))
                 .isOk())
            return 1;
        for (int i = 0; i < 5; ++i)
            testing::sync(container->groupRepository().createGroup(QStringLiteral("Roll %1").arg(i), std::nullopt,
                                                                   std::nullopt));
    }

    // appEnv was copied before the qputenv calls, so the data folder has to be added to it
    // separately.
    appEnv.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    appEnv.insert(QStringLiteral("BRELIC_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("cards"));
    std::map<QString, std::vector<double>> steps;
    std::vector<double> totals, cardTotals, exits;
    // Matches pairs of name and number: "frame=412.5" gives "frame" and 412.5.
    static const QRegularExpression mark(QStringLiteral("(\\w+)=([0-9.]+)"));
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setProcessEnvironment(appEnv);
        QElapsedTimer clock;
        // Negative until a complete line has arrived.
        double seenAt = -1;
        QByteArray out;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
            out += process.readAllStandardOutput();
            // Output may come in pieces, so it is collected until it holds a newline. Only the
            // first such moment is kept; later output doesn't move it.
            if (seenAt < 0 && out.contains('\n'))
                seenAt = clock.nsecsElapsed() / 1e6;
        });
        // Started before the process, so the cost of spawning it is part of every figure.
        clock.start();
        process.start(appPath,
                      {QStringLiteral("--profile"), profile, QStringLiteral("--backend"), backend.backendDir()});
        // The object store answers from this thread, so wait in the event loop.
        while (process.state() != QProcess::NotRunning && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const double exitedAt = clock.nsecsElapsed() / 1e6;
        const QString line = QString::fromUtf8(out).trimmed();
        // A run without the expected line ends the whole benchmark, so the medians never rest on
        // fewer runs than they state.
        if (seenAt < 0 || !line.startsWith(QLatin1String("brelic-startup"))) {
            fprintf(stderr, "run %d: no first frame (%s) %s\n", run, qPrintable(line),
                    process.readAllStandardError().constData());
            return 1;
        }
        double frame = 0, cards = 0;
        for (auto it = mark.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            steps[m.captured(1)].push_back(m.captured(2).toDouble());
            if (m.captured(1) == QLatin1String("frame"))
                frame = m.captured(2).toDouble();
            if (m.captured(1) == QLatin1String("cards"))
                cards = m.captured(2).toDouble();
        }
        // The line comes out at the cards' frame.
        steps[QStringLiteral("before main")].push_back(seenAt - cards);
        // The app counts from main(), this side from the spawn, and the line's arrival ties the
        // two together. Seen at 480 with cards=400 leaves 80 ms before main, so frame=350 means a
        // first frame at 430 ms.
        totals.push_back(seenAt - cards + frame);
        cardTotals.push_back(seenAt);
        exits.push_back(exitedAt);
        // Skips the 14 characters of "brelic-startup" and the separator after them.
        printf("run %2d: first frame %.1f ms, roll cards %.1f ms after spawn (%s)\n", run + 1,
               seenAt - cards + frame, seenAt, qPrintable(line.mid(15)));
    }

    printf("\nmedian of %d runs, ms:\n", runs);
    printf("  spawn to first frame     %8.1f   (target < 600)\n", median(totals));
    printf("  spawn to roll cards      %8.1f   (target < 500)\n", median(cardTotals));
    printf("  spawn to process exit    %8.1f\n", median(exits));
    printf("  exec, libraries, statics %8.1f\n", median(steps[QStringLiteral("before main")]));
    // The app's marks all count from main(), so each stage below is the difference between two
    // neighbouring marks: qml 300 and frame 350 make 50 ms from show to first frame. These are
    // differences of medians, not medians of each run's differences, and a stage can come out
    // slightly off from any single run.
    const double app_ = median(steps[QStringLiteral("app")]);
    const double container = median(steps[QStringLiteral("container")]);
    const double fonts = median(steps[QStringLiteral("fonts")]);
    const double view = median(steps[QStringLiteral("view")]);
    const double qml = median(steps[QStringLiteral("qml")]);
    const double frame = median(steps[QStringLiteral("frame")]);
    printf("  main to app object       %8.1f\n", app_);
    printf("  container build (+links) %8.1f\n", container - app_);
    printf("  fonts and palette        %8.1f\n", fonts - container);
    printf("  window (graphics driver) %8.1f\n", view - fonts);
    printf("  QML load (root view)     %8.1f\n", qml - view);
    printf("  show to first frame      %8.1f\n", frame - qml);
    printf("  first frame to cards     %8.1f\n", median(steps[QStringLiteral("cards")]) - frame);
    return 0;
}
