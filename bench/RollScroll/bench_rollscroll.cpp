// Scrolls the real roll screen through a seeded roll of 10,000 photos (50 a
// day, a starred hero per day; every thumbnail and hero a file of its own in
// the object store on loopback) from the top to the bottom and back, and
// reports the memory the process holds beside the image memory cache, and the
// GUI thread's work per frame.
//
//   xvfb-run -a build/bench/RollScroll/bench_rollscroll [--photos N] [--step PX] [--cache-mb MB] [--keep DIR]
//
// --cache-mb limits the image memory cache for this run only (the app's own
// limit is a quarter of the physical memory). --keep seeds the roll into DIR
// once and opens it from there in later runs (signed in, with an empty image
// disk cache), which saves the seeding.
#include "App/AppContainer.h"
#include "Data/Repository/Schema.h"
#include "Data/Storage/ImageStore.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Images/ImageLoader.h"
#include "Images/ImageMemoryCache.h"
#include "Journey/AppUnderTest.h"
#include "Support/Seed.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Screens/Roll/GroupViewModel.h"
#include "../Support/CpuTime.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlDebuggingEnabler>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace brelic;
using brelic::bench::threadMillis;
using brelic::testing::sync;

namespace {

// Shared by the seeding, which derives day and hero from it, and by --photos, whose minimum it is:
// even the smallest roll has one full day with its hero.
constexpr int kPerDay = 50;

// The second field of statm counts resident pages: 50,000 pages of 4096 bytes are 204,800,000
// bytes, or 195.3 MB. If the file can't be opened or parsed the result is 0.
qint64 rssBytes()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// A JPEG of a few shapes in a hue, so neighbouring photos differ.
QByteArray picture(int hue, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue, 120, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The modulo keeps the hue within the 0 to 359 that fromHsv accepts: 345 + 150 = 495 becomes
    // 135.
    p.setBrush(QColor::fromHsv((hue + 150) % 360, 160, 120));
    p.drawEllipse(QPointF(width * 0.4, height * 0.45), width * 0.25, height * 0.3);
    p.setBrush(QColor::fromHsv((hue + 60) % 360, 90, 240));
    p.drawRect(QRectF(width * 0.55, height * 0.6, width * 0.35, height * 0.3));
    // Painting has to be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Photos newest first, 50 a day, the 10th of each day starred (the day's hero).
void seedRoll(AppContainer &c, const QString &gid, const QString &uid, int photos)
{
    QList<QByteArray> thumbs;
    QList<QByteArray> fulls;
    // 24 hues in steps of 15 degrees, 0 to 345, are encoded once and reused in turn. Seeding thus
    // encodes 48 JPEGs however many photos the roll gets.
    for (int i = 0; i < 24; ++i) {
        thumbs.append(picture(i * 15, 480, 360));
        fulls.append(picture(i * 15, 2048, 1536));
    }
    // Photos that are no hero all point at this one full image. A roll of 10,000 therefore uploads
    // 10,000 thumbnails, 200 hero images and this one.
    const QString sharedFull = sync(c.imageStore().upload(schema::fullObject(gid, QStringLiteral("shared")), fulls[0]));
    const qint64 top = QDateTime::currentMSecsSinceEpoch() - 60'000;
    docdb::WriteList writes;
    for (int i = 0; i < photos; ++i) {
        const QString pid = QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0'));
        const int day = i / kPerDay;
        // The index within the day counts from 0, so 9 is the tenth photo. Photos 9, 59 and 109
        // are heroes.
        const bool hero = i % kPerDay == 9;
        // The upload comes before the document is written, because the document stores the value
        // it returns. The bytes repeat after 24 photos, but each thumbnail has its own object
        // name, so none is shared.
        const QString thumb = sync(c.imageStore().upload(schema::thumbObject(gid, pid), thumbs[i % thumbs.size()]));
        const QString full =
            hero ? sync(c.imageStore().upload(schema::fullObject(gid, pid), fulls[day % fulls.size()])) : sharedFull;
        docdb::ValueList starredBy;
        if (hero)
            starredBy.append(uid);
        // Each day goes back 24 hours and each photo within it one minute. Photo 59 is day 1,
        // minute 9: top - 86,400,000 - 540,000 ms. Times fall strictly as i rises, because a day's
        // photos span only 49 minutes.
        const qint64 createdAt = top - qint64(day) * 86'400'000 - qint64(i % kPerDay) * 60'000;
        writes.append({docdb::Write::Kind::Set, schema::photo(gid, pid),
                       docdb::ValueMap{
                           {QStringLiteral("uploadedBy"), uid},
                           {QStringLiteral("uploaderName"), QStringLiteral("Maya Lind")},
                           {QStringLiteral("imageUrl"), full},
                           {QStringLiteral("thumbnailUrl"), thumb},
                           {QStringLiteral("storagePath"), schema::fullObject(gid, pid)},
                           {QStringLiteral("thumbnailStoragePath"), schema::thumbObject(gid, pid)},
                           {QStringLiteral("caption"), docdb::Value()},
                           {QStringLiteral("width"), qint64(2048)},
                           {QStringLiteral("height"), qint64(1536)},
                           {QStringLiteral("sizeBytes"), qint64(400'000)},
                           {QStringLiteral("createdAt"), docdb::Timestamp::fromMillis(createdAt)},
                           {QStringLiteral("reactionCounts"), docdb::ValueMap{}},
                           {QStringLiteral("favoritedBy"), starredBy},
                       }});
        // A commit carries at most 400 photos plus the counter update. The second condition sends
        // the remainder: 1,050 photos go out as 400, 400 and 250.
        if (writes.size() == 400 || i == photos - 1) {
            // The size is read before this entry is appended, so the counter grows by the photos
            // of the batch alone: 400, not 401.
            writes.append({docdb::Write::Kind::Update, schema::group(gid),
                           {{QStringLiteral("photoCount"), docdb::Value::increment(qint64(writes.size()))}}});
            sync(c.firestore().commit(writes));
            writes.clear();
            std::fprintf(stderr, "\rseeded %d photos", i + 1);
        }
    }
    std::fprintf(stderr, "\n");
}

struct Sample {
    double travelled = 0; // px scrolled so far, down and up
    qint64 rss = 0;
    // Read in the same sample as rss, so that the two can be subtracted from each other in the
    // report.
    qint64 cacheBytes = 0;
    int cacheCount = 0;
    int photos = 0;
};

// Per frame with a scroll step: the GUI thread's CPU from the step through its
// polish, plus the CPU of the sync that blocks it (on whichever thread syncs),
// and the wall time from the step to the end of the sync.
struct FrameTimes {
    // Held while a frame's figures are appended, which happens on whichever thread syncs. The
    // three vectors get one value each per recorded frame, so equal indexes belong to the same
    // frame.
    std::mutex mutex;
    std::vector<double> cpu;
    std::vector<double> wall;
    std::vector<double> sync;
};

// Picks the nearest rank and does not interpolate: for five values q = 0.5 gives 0.5 * 4 + 0.5 =
// 2.5, cut to index 2. q = 1 gives the maximum, and no values give 0. The vector is taken by value
// because it is sorted here.
double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// Reads the CPU time of the thread that `clock` belongs to, so the thread doing the sync can ask
// for the GUI thread's time. threadMillis() can't serve there, as it measures its caller.
double guiThreadMillis(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double wallMillis()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

// Runs in a fixed order: backend, app, seeding or reopening the roll, opening its screen, the
// scroll pass, the report. The pass has no loop of its own: the window's frame signals drive it
// while qWaitFor runs the event loop, and the handlers share the locals declared before them.
int main(int argc, char *argv[])
{
    // Lets qmlprofiler attach (it passes -qmljsdebugger); off otherwise.
    if (qEnvironmentVariableIsSet("BENCH_QML_PROFILE"))
        QQmlDebuggingEnabler::enableDebugging(true);
    QGuiApplication app(argc, argv);
    int photos = 10'000;
    double step = 60;
    qint64 cacheMb = 0;
    QString keep;
    // Options are read in pairs of key and value. Unknown keys are passed over, and so is a last
    // key without a value. Steps are whole pixels, at least 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray key = argv[i];
        if (key == "--photos")
            photos = std::max(kPerDay, atoi(argv[i + 1]));
        else if (key == "--step")
            step = std::max(1, atoi(argv[i + 1]));
        else if (key == "--cache-mb")
            cacheMb = atoll(argv[i + 1]);
        else if (key == "--keep")
            keep = QDir(QString::fromLocal8Bit(argv[i + 1])).absolutePath();
    }

    // A kept folder holds the backend, the app's home and, once seeded, a line
    // "<roll id> <photos>".
    const QString seededFile = keep.isEmpty() ? QString() : QDir(keep).filePath(QStringLiteral("seeded"));
    // Stays empty unless the folder holds a finished roll of the requested size; empty means that
    // a roll is seeded below.
    QString keptRoll;
    if (!keep.isEmpty()) {
        QFile seeded(seededFile);
        if (seeded.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = seeded.readAll().trimmed().split(' ');
            // The count must match, or the report would name a size the opened roll does not have.
            if (fields.size() == 2 && fields[1].toInt() == photos) {
                keptRoll = QString::fromUtf8(fields[0]);
            } else {
                std::fprintf(stderr, "%s was seeded differently: remove the folder or pass its --photos\n",
                             qPrintable(keep));
                return 1;
            }
        } else if (QDir(keep).exists(QStringLiteral("backend"))) {
            // The "seeded" file is written only after the whole roll is in, so a backend folder
            // without it comes from a run that stopped midway.
            std::fprintf(stderr, "%s holds an unfinished seeding: remove it\n", qPrintable(keep));
            return 1;
        }
    }

    // Declared before the app, so it is destroyed after it and outlives it on every return path.
    testing::TestBackend backend(keep.isEmpty() ? QString() : QDir(keep).filePath(QStringLiteral("backend")));
    testing::AppUnderTest appUnder;
    if (!keep.isEmpty())
        appUnder.keptHome = QDir(keep).filePath(QStringLiteral("home"));
    // Every run downloads its images afresh, as the first one did.
    const QString started = appUnder.start(backend, QStringLiteral("maya"), [](const AppPaths &paths) {
        QDir(QDir(paths.cachesDir).filePath(QStringLiteral("images"))).removeRecursively();
    });
    if (!started.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(started));
        return 1;
    }
    // 0 means the option was not given and leaves the limit alone. The current settings are copied
    // first so that only memoryBytes changes.
    if (cacheMb > 0) {
        ImageLoaderSettings settings = ImageLoader::shared()->settings();
        settings.memoryBytes = cacheMb * 1024 * 1024;
        ImageLoader::configureShared(settings);
    }
    AppContainer &c = *appUnder.container;
    QString rollId = keptRoll;
    if (rollId.isEmpty()) {
        if (!appUnder.passIntroduction())
            return 1;
        const QString uid = testing::signUp(c, QStringLiteral("Maya"), QStringLiteral("maya@example.com"));
        if (!appUnder.phaseIs(RootViewModel::Phase::home))
            return 1;
        rollId = testing::createRoll(c, QStringLiteral("Ten thousand")).id;
        seedRoll(c, rollId, uid, photos);
        if (!keep.isEmpty()) {
            QFile seeded(seededFile);
            // A failed write is only reported. This run goes on, but later runs will find the
            // folder unfinished.
            if (!seeded.open(QIODevice::WriteOnly)
                || seeded.write(QStringLiteral("%1 %2\n").arg(rollId).arg(photos).toUtf8()) < 0)
                std::fprintf(stderr, "could not write %s\n", qPrintable(seededFile));
        }
    } else if (!appUnder.phaseIs(RootViewModel::Phase::home)) {
        std::fprintf(stderr, "the kept profile did not open signed in\n");
        return 1;
    }

    testing::WindowDriver &driver = *appUnder.ui;
    QQuickView &view = *appUnder.view;
    if (!driver.tap(QStringLiteral("rollCard_") + rollId)) {
        std::fprintf(stderr, "no roll card\n");
        return 1;
    }
    QQuickItem *list = driver.waitFor(QStringLiteral("rollList"), 30000);
    // The screen's view model sits beside its list, under the route's loader.
    ui::GroupViewModel *vm = nullptr;
    // findChild searches the whole subtree of each ancestor, nearest first, so the view model
    // closest to the list wins. With no list the loop doesn't run, and the check below reports
    // both as missing.
    for (QQuickItem *up = list; up && !vm; up = up->parentItem())
        vm = up->findChild<ui::GroupViewModel *>();
    if (!list || !vm) {
        std::fprintf(stderr, "the roll screen did not open (list %s, view model %s)\n", list ? "found" : "missing",
                     vm ? "found" : "missing");
        return 1;
    }
    // The first page must be there before the first sample, which is the baseline for the growth
    // figures.
    if (!QTest::qWaitFor([&] { return !vm->state().isLoading && vm->state().hasPhotos(); }, 60000))
        return 1;
    ImageMemoryCache &cache = ImageLoader::shared()->memoryCache();

    // This is the GUI thread's own clock, fetched here because pthread_self() would name another
    // thread inside the sync handlers.
    clockid_t guiClock{};
    pthread_getcpuclockid(pthread_self(), &guiClock);
    FrameTimes times;
    std::vector<Sample> samples;
    bool down = true;
    bool done = false;
    // True only while the current frame has moved the list; the sync handler drops the other
    // frames.
    bool stepped = false;
    double travelled = 0;
    double frameStartWall = 0, frameStartCpu = 0;
    // Atomic because the sync handlers may write them on the render thread.
    std::atomic<double> syncStartCpu{0}, guiAtSync{0};
    int framesSinceSample = 0;
    int stalls = 0;
    bool waiting = false;

    auto sample = [&] {
        samples.push_back({travelled, rssBytes(), cache.totalBytes(), cache.count(), vm->state().photoTotal()});
    };
    sample();

    // Emitted on the GUI thread before the scene graph is synchronized, so the step made here is
    // drawn in the same frame. Each call makes at most one step, down to the end and then back up.
    QObject::connect(&view, &QQuickWindow::afterAnimating, &view, [&] {
        stepped = false;
        if (done)
            return;
        const double y = list->property("contentY").toDouble();
        const double height = list->height();
        const double contentHeight = list->property("contentHeight").toDouble();
        const double originY = list->property("originY").toDouble();
        double next = y;
        if (down) {
            // The origin is included because a ListView may shift it as it revises its estimate of
            // the content's size. With origin 0, content 5000 and height 800, the lowest contentY
            // is 4200.
            const double bottom = originY + contentHeight - height;
            // Half a pixel of tolerance, so rounding can't keep the list from counting as at its
            // end.
            if (y >= bottom - 0.5) {
                if (vm->state().hasMore) {
                    // Counts once per wait, not once per frame spent waiting; the flag is cleared
                    // when the list can move again.
                    if (!waiting)
                        ++stalls;
                    waiting = true;
                    return;
                }
                down = false;
                return;
            }
            waiting = false;
            // The last step is cut to fit: from 4170 with a step of 60 and the bottom at 4200 the
            // list moves 30, and `travelled` grows by 30.
            next = std::min(bottom, y + step);
        } else {
            if (y <= originY + 0.5) {
                done = true;
                return;
            }
            next = std::max(originY, y - step);
        }
        // Both clocks are read before contentY changes, so work the list does in direct response
        // to the change is counted.
        frameStartWall = wallMillis();
        frameStartCpu = threadMillis();
        list->setProperty("contentY", next);
        travelled += std::abs(next - y);
        stepped = true;
        if (++framesSinceSample >= 50) {
            framesSinceSample = 0;
            sample();
        }
    });
    // The connections are direct because threadMillis() must run on the thread that syncs, and
    // between the start and the end of the sync. The view lives on the GUI thread, so an automatic
    // connection from a render thread would be queued until later.
    QObject::connect(
        &view, &QQuickWindow::beforeSynchronizing, &view,
        [&] {
            guiAtSync = guiThreadMillis(guiClock);
            syncStartCpu = threadMillis();
        },
        Qt::DirectConnection);
    QObject::connect(
        &view, &QQuickWindow::afterSynchronizing, &view,
        [&] {
            // Without a step the start times still belong to an earlier frame.
            if (!stepped)
                return;
            const double syncCpu = threadMillis() - syncStartCpu;
            std::lock_guard lock(times.mutex);
            times.sync.push_back(syncCpu);
            // The GUI thread's share stops where the sync starts, so nothing counts twice even if
            // one thread does both. From 100 to 104 ms with a sync of 1.5 ms makes 5.5 ms.
            times.cpu.push_back(guiAtSync - frameStartCpu + syncCpu);
            times.wall.push_back(wallMillis() - frameStartWall);
        },
        Qt::DirectConnection);
    // Keeps frames coming, also while a page loads.
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, &view, [&] { view.update(); });
    pump.start(4);

    const double cpuStart = bench::processMillis();
    const double wallStart = wallMillis();
    if (!QTest::qWaitFor([&] { return done; }, 3 * 3600 * 1000)) {
        std::fprintf(stderr, "the pass did not end\n");
        return 1;
    }
    pump.stop();
    // Up to 49 steps may have passed since the last sample; this one fixes the end of the pass for
    // the totals below.
    sample();
    const double cpuTotal = bench::processMillis() - cpuStart;
    const double wallTotal = wallMillis() - wallStart;

    // The pass in sixths, and the figures over it.
    std::printf("roll of %d photos, %d loaded, step %.0f px, cache limit %.0f MB\n", photos,
                vm->state().photoTotal(), step, mb(cache.maxBytes()));
    std::printf("%10s %8s %10s %10s %8s %12s\n", "scrolled", "photos", "RSS MB", "cache MB", "images", "RSS-cache MB");
    const double total = samples.back().travelled;
    // Returns the first sample at or beyond the given share of the distance. The binary search
    // relies on `travelled` never falling from one sample to the next.
    auto at = [&](double fraction) {
        const auto it = std::lower_bound(samples.begin(), samples.end(), fraction * total,
                                         [](const Sample &s, double t) { return s.travelled < t; });
        return it == samples.end() ? samples.back() : *it;
    };
    for (int k = 0; k <= 6; ++k) {
        const Sample s = at(k / 6.0);
        // The percentage is that of the sample found, so it can lie a little above the sixth asked
        // for. The max avoids dividing by zero when nothing scrolled.
        std::printf("%9.0f%% %8d %10.0f %10.0f %8d %12.0f\n", 100.0 * s.travelled / std::max(1.0, total), s.photos,
                    mb(s.rss), mb(s.cacheBytes), s.cacheCount, mb(s.rss - s.cacheBytes));
    }
    qint64 peak = 0;
    for (const Sample &s : samples)
        peak = std::max(peak, s.rss);
    const Sample first = samples.front();
    const Sample third = at(2.0 / 3.0);
    const Sample last = samples.back();
    // The cache is taken off both ends, so its filling up does not count as growth. From 300 MB
    // with 50 cached to 500 MB with 200 cached is 250 to 300, a growth of 50 MB.
    const double growth = mb((last.rss - last.cacheBytes) - (first.rss - first.cacheBytes));
    // Measured from two thirds of the way, which tells memory that still climbs late in the pass
    // from memory that levelled off early.
    const double lastThird = mb((last.rss - last.cacheBytes) - (third.rss - third.cacheBytes));
    std::printf("RSS minus cache: grew %.0f MB over the pass, %.0f MB in its last third; RSS peak %.0f MB\n", growth,
                lastThird, mb(peak));
    std::printf("frames %zu, list stalled at its end %d times waiting for a page; pass %.1f s wall, %.1f s CPU\n",
                times.cpu.size(), stalls, wallTotal / 1000, cpuTotal / 1000);
    std::printf("GUI work per frame (step + polish + sync, CPU ms): p50 %.2f  p99 %.2f  max %.2f\n",
                percentile(times.cpu, 0.5), percentile(times.cpu, 0.99), percentile(times.cpu, 1));
    std::printf("  of it sync (CPU ms):                             p50 %.2f  p99 %.2f\n", percentile(times.sync, 0.5),
                percentile(times.sync, 0.99));
    std::printf("  step to end of sync (wall ms):                   p50 %.2f  p99 %.2f\n", percentile(times.wall, 0.5),
                percentile(times.wall, 0.99));
    appUnder.stop();
    return 0;
}
