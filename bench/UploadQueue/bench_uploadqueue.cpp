// Times the upload queue as the app uses it: how long queueing a photo holds
// the GUI thread (and how long it takes in all), and how many queue changes
// per second the store takes, progress reports apart from saved changes.
// Prints a table; not a pass/fail test.
//
//   bench_uploadqueue [DIR]   work in a temporary folder under DIR (default:
//                             the current folder; use a real disk, since a
//                             tmpfs makes every sync free)

#include "Data/Upload/Queue/PhotoUploadQueueing.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Backend/Auth/AuthClient.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace brelic;

namespace {

constexpr int kEnqueues = 60;
constexpr int kSavedChanges = 300;
constexpr int kQueueRows = 20;
constexpr qint64 kProgressMillis = 2000;
constexpr qint64 kPhotoBytes = 3 * 1024 * 1024;

struct Stats {
    double p50 = 0, p95 = 0, max = 0;
};

Stats stats(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.95), v.back()};
}

void printRow(const char *what, const Stats &s)
{
    std::printf("  %-52s %9.3f %9.3f %9.3f\n", what, s.p50, s.p95, s.max);
}

double millisSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// This thread's own CPU time: on a loaded machine wall time also counts the
// time the thread waited for a core.
double threadCpuMillis()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

UploadRow sampleRow(int i)
{
    UploadRow r;
    r.id = QStringLiteral("ROW-%1").arg(i, 4, 10, QLatin1Char('0'));
    r.groupId = QStringLiteral("roll");
    r.ownerUid = QStringLiteral("owner");
    r.localUri = QStringLiteral("file:///staging/upload_queue/%1.img").arg(r.id);
    r.caption = QStringLiteral("A caption of ordinary length for a photo");
    r.capturedAt = 1'700'000'000'000 + i;
    r.createdAt = 1'700'000'000'000 + i;
    return r;
}

struct EnqueueRun {
    std::vector<double> callMillis;  // the enqueue call itself, on the GUI thread
    std::vector<double> callCpuMillis;
    std::vector<double> totalMillis; // call to result
    int failures = 0;
    bool done = false;
};

QCoro::Task<void> enqueueAll(PhotoUploadQueueing *queueing, QUrl photo, EnqueueRun *run)
{
    for (int i = 0; i < kEnqueues; ++i) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadCpuMillis();
        auto task = queueing->enqueue(QStringLiteral("roll"), photo, QStringLiteral("caption"), 1'700'000'000'000);
        run->callCpuMillis.push_back(threadCpuMillis() - cpu);
        run->callMillis.push_back(millisSince(clock));
        const auto result = co_await std::move(task);
        run->totalMillis.push_back(millisSince(clock));
        if (!result.isOk())
            ++run->failures;
    }
    run->done = true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir(QDir(base).filePath(QStringLiteral("bench_uploadqueue-XXXXXX")));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a folder under %s\n", qPrintable(base));
        return 1;
    }
    const QString support = dir.filePath(QStringLiteral("support"));
    std::printf("upload queue benchmark in %s (%d enqueues of a %lld MB photo)\n\n", qPrintable(dir.path()),
                kEnqueues, kPhotoBytes / (1024 * 1024));

    // --- Enqueue as the photo repository does it, from the GUI thread.
    const QString photoPath = dir.filePath(QStringLiteral("picked.jpg"));
    {
        QFile photo(photoPath);
        if (!photo.open(QIODevice::WriteOnly))
            return 1;
        QByteArray bytes(kPhotoBytes, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        photo.write(bytes);
    }
    auth::AuthClient auth(dir.filePath(QStringLiteral("backend")), dir.filePath(QStringLiteral("profile")));
    {
        auto signIn = auth.signInAnonymously();
        while (!auth.currentUser())
            app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    UploadQueueStore store(support);
    PhotoUploadQueueing queueing(store, auth, UploadQueueStore::stagingDirectory(support), [] {});

    // The longest time this thread could not serve its events.
    std::vector<double> stalls, stallsCpu;
    QElapsedTimer sinceTick;
    double cpuAtTick = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double cpu = threadCpuMillis();
        if (sinceTick.isValid()) {
            stalls.push_back(millisSince(sinceTick));
            stallsCpu.push_back(cpu - cpuAtTick);
        }
        sinceTick.restart();
        cpuAtTick = cpu;
    });

    EnqueueRun run;
    probe.start();
    enqueueAll(&queueing, QUrl::fromLocalFile(photoPath), &run);
    while (!run.done)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    probe.stop();

    std::printf("GUI thread, milliseconds                                  p50       p95       max\n");
    printRow("enqueue call (until it awaits the copy), wall", stats(run.callMillis));
    printRow("enqueue call, this thread's CPU time", stats(run.callCpuMillis));
    printRow("stretch without serving events, wall", stats(stalls));
    printRow("stretch without serving events, CPU time", stats(stallsCpu));
    printRow("enqueue, call to result (copy + saved row)", stats(run.totalMillis));
    if (run.failures)
        std::printf("  (%d enqueues failed)\n", run.failures);

    // What one saved change costs the thread that makes it (the GUI thread
    // must not be that thread).
    std::vector<double> savedMillis, savedCpuMillis;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadCpuMillis();
        store.upsertSaved(sampleRow(10'000 + i));
        savedCpuMillis.push_back(threadCpuMillis() - cpu);
        savedMillis.push_back(millisSince(clock));
    }
    printRow("one saved change on the calling thread, wall", stats(savedMillis));
    printRow("one saved change, CPU time", stats(savedCpuMillis));

    // --- Queue changes per second, on a queue of ordinary length.
    UploadQueueStore changes(dir.filePath(QStringLiteral("changes")));
    for (int i = 0; i < kQueueRows; ++i)
        changes.upsert(sampleRow(i));
    int delivered = 0;
    auto subscription = changes.subject().subscribe([&delivered](QList<UploadRow>) { ++delivered; });

    QElapsedTimer clock;
    clock.start();
    int progressChanges = 0;
    while (clock.elapsed() < kProgressMillis) {
        changes.setProgress(QStringLiteral("ROW-0003"), static_cast<float>(progressChanges % 100) / 100.0f);
        ++progressChanges;
    }
    const double progressRate = progressChanges / (clock.nsecsElapsed() / 1e9);

    clock.restart();
    for (int i = 0; i < kSavedChanges; ++i)
        changes.setState(QStringLiteral("ROW-0003"), i % 2 ? UploadState::queued : UploadState::uploading, std::nullopt);
    const double savedRate = kSavedChanges / (clock.nsecsElapsed() / 1e9);

    std::printf("\nqueue changes per second (%d rows, each delivered to one subscriber)\n", kQueueRows);
    std::printf("  %-52s %12.0f\n", "progress reports (published, written later)", progressRate);
    std::printf("  %-52s %12.0f\n", "saved changes (state, new row, removal)", savedRate);
    std::printf("  (%d lists delivered)\n", delivered);
    return 0;
}
