// Times the roll's rows for large rolls, in CPU milliseconds: the heroes and
// rows built from a state, and the list model following a state in which one
// new photo arrived (which shifts every tile row of its day). Prints a table;
// not a pass/fail test.

#include "Domain/BuildTimeline.h"
#include "UI/Screens/Roll/GroupRows.h"
#include "UI/Screens/Roll/GroupViewModel.h"

#include <QCoreApplication>
#include "../Support/CpuTime.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace brelic;
using namespace brelic::ui;

using brelic::bench::medianMillis;

namespace {

// Photos with 20-character ids over `days` days before `end`; some starred.
QList<Photo> makePhotos(int n, int days, qint64 end, quint32 seed)
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QRandomGenerator rng(seed);
    const qint64 span = qint64(days) * 86'400'000 - 1;
    QList<Photo> photos;
    photos.reserve(n);
    for (int i = 0; i < n; ++i) {
        Photo p;
        for (int c = 0; c < 20; ++c)
            p.id.append(QLatin1Char(chars[rng.bounded(62)]));
        p.uploadedBy = QStringLiteral("uid-%1").arg(rng.bounded(8));
        p.uploaderName = QStringLiteral("Member %1").arg(rng.bounded(8));
        p.imageUrl = QStringLiteral("https://store.example/full/") + p.id;
        p.thumbnailUrl = QStringLiteral("https://store.example/thumbs/") + p.id;
        p.createdAt = end - qint64(rng.bounded(double(span)));
        if (i % 7 == 0)
            p.favoritedBy.append(QStringLiteral("uid-1"));
        photos.append(p);
    }
    return photos;
}

GroupUiState stateOf(const QList<Photo> &photos, qint64 now)
{
    GroupUiState state;
    state.isLoading = false;
    state.myUid = QStringLiteral("uid-1");
    state.timeline = BuildTimeline::build(photos, now);
    state.photos = BuildTimeline::orderedPhotos(photos);
    state.hasMore = true;
    return state;
}

volatile qsizetype sink = 0;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 now = QDateTime(QDate(2025, 6, 1), QTime(20, 0)).toMSecsSinceEpoch();
    const qint64 end = QDateTime(QDate(2025, 6, 1), QTime(19, 0)).toMSecsSinceEpoch();
    std::printf("%8s %6s %10s %12s %12s %14s\n", "photos", "days", "timeline", "heroes+rows", "model first",
                "model +1 photo");
    for (int days : {365, 1}) {
        for (int n : {1000, 10000}) {
            const QList<Photo> photos = makePhotos(n, days, end, 7);
            const GroupUiState state = stateOf(photos, now);
            QList<Photo> more = photos;
            Photo newest = photos.first();
            newest.id = QStringLiteral("zzzzzzzzzzzzzzzzzzzz");
            newest.createdAt = end + 1000;
            more.append(newest);
            const GroupUiState next = stateOf(more, now);

            const double timeline = medianMillis(5, [&] { sink = BuildTimeline::build(photos, now).size(); });
            const double rows = medianMillis(5, [&] { sink = buildRows(state, pickHeroes(state.timeline)).size(); });
            const double first = medianMillis(5, [&] {
                GroupRowListModel model;
                model.show(state);
                sink = model.rowCount();
            });
            // Only the second show() is the change; the first is measured apart and subtracted.
            const double both = medianMillis(5, [&] {
                GroupRowListModel model;
                model.show(state);
                model.show(next);
                sink = model.rowCount();
            });
            std::printf("%8d %6d %10.1f %12.1f %12.1f %14.1f\n", n, days, timeline, rows, first, both - first);
        }
    }
    return 0;
}
