// Times the day timeline beside a plain sort of the same photos by capture
// time, at several list sizes, in CPU milliseconds. Prints a table; not a
// pass/fail test.

#include "Domain/BuildTimeline.h"

#include "../Support/CpuTime.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace brelic;

using brelic::bench::medianMillis;

namespace {

// Photos spread over one year, ids like the database's 20-character ids;
// most have a capture time, some only a creation time.
QList<Photo> makePhotos(int n, quint32 seed)
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QRandomGenerator rng(seed);
    // Noon on 1 June 2025, the same local time main uses as now, so capture times fall in the year
    // up to now whatever day the benchmark runs.
    const qint64 end = QDateTime(QDate(2025, 6, 1), QTime(12, 0)).toMSecsSinceEpoch();
    const qint64 span = 365LL * 86'400'000;
    QList<Photo> photos;
    photos.reserve(n);
    for (int i = 0; i < n; ++i) {
        Photo p;
        QString id;
        for (int c = 0; c < 20; ++c)
            id.append(QLatin1Char(chars[rng.bounded(62)]));
        p.id = id;
        p.groupId = QStringLiteral("group-1");
        p.uploadedBy = QStringLiteral("uid-%1").arg(rng.bounded(8));
        p.uploaderName = QStringLiteral("Member %1").arg(rng.bounded(8));
        p.imageUrl = QStringLiteral("https://store.example/full/") + id;
        p.thumbnailUrl = QStringLiteral("https://store.example/thumbs/") + id;
        p.storagePath = QStringLiteral("groups/group-1/full/") + id + QStringLiteral(".jpg");
        p.thumbnailStoragePath = QStringLiteral("groups/group-1/thumbs/") + id + QStringLiteral(".jpg");
        p.width = 2560;
        p.height = 1920;
        p.sizeBytes = 800'000;
        // The span is 31,536,000,000 ms, too large for the 32-bit overloads of bounded, so the
        // draw uses the double one, which stays below span.
        const qint64 t = end - qint64(rng.bounded(double(span)));
        p.createdAt = t + 60'000;
        // Every fifth photo (i = 0, 5, 10) keeps no capture time, so ordering has to fall back to
        // createdAt, one minute after t.
        if (i % 5 != 0)
            p.capturedAt = t;
        if (i % 3 == 0)
            p.reactionCounts.insert(QStringLiteral("heart"), 1);
        photos.append(p);
    }
    return photos;
}

// Each timed lambda adds a result size here; the volatile write keeps the optimizer from dropping
// the work being measured.
volatile qsizetype sink = 0;

} // namespace

int main()
{
    const qint64 now = QDateTime(QDate(2025, 6, 1), QTime(12, 0)).toMSecsSinceEpoch();
    std::printf("%8s %14s %16s %14s %12s\n", "photos", "std::sort ms", "orderedPhotos ms", "build ms",
                "build/sort");
    for (int n : {1'000, 10'000, 50'000}) {
        // The seed is the same for each size, so runs are comparable and the 1,000 photos are also
        // the first 1,000 of the longer lists.
        const QList<Photo> photos = makePhotos(n, 42);
        // Odd counts give medianMillis a true middle value: index 3 of 7, or 7 of 15.
        const int runs = n >= 50'000 ? 7 : 15;

        const double sortMs = medianMillis(runs, [&] {
            QList<Photo> copy = photos;
            // QList shares its data until it is written to; detaching puts the element copy inside
            // the timed work and leaves photos unsorted for the next run.
            copy.detach();
            std::sort(copy.begin(), copy.end(), [](const Photo &a, const Photo &b) {
                return a.capturedAt.value_or(a.createdAt) > b.capturedAt.value_or(b.createdAt);
            });
            sink = sink + copy.size();
        });
        const double orderMs = medianMillis(runs, [&] { sink = sink + BuildTimeline::orderedPhotos(photos).size(); });
        const double buildMs = medianMillis(runs, [&] { sink = sink + BuildTimeline::build(photos, now).size(); });
        std::printf("%8d %14.3f %16.3f %14.3f %11.2fx\n", n, sortMs, orderMs, buildMs, buildMs / sortMs);
    }
    return 0;
}
