// Times the GUI thread's work for the roll's rows in large rolls, in CPU
// milliseconds: from the list's snapshot through the page, the timeline and
// the rows to the list model, as the roll screen runs it. "first" is an open
// roll's first snapshot; "+60 page" one page more under a new listener (the
// loaded documents arrive again as new values, with the versions the store
// read them at); "+1 live" one new photo in an
// open roll (the other documents arrive as the values delivered before).
// "full +1" is the same live photo with everything rebuilt from scratch, as it
// was done before rows were kept. Prints a table; not a pass/fail test.

#include "Backend/DocumentDb/Snapshot.h"
#include "Data/DocumentReaders.h"
#include "Data/Repository/Photo/PhotoPageReader.h"
#include "Domain/BuildTimeline.h"
#include "Domain/TimelineDays.h"
#include "UI/Screens/Roll/GroupRowListModel.h"
#include "UI/Screens/Roll/GroupRows.h"

#include <QCoreApplication>
#include "../Support/CpuTime.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace brelic;
using namespace brelic::ui;

using brelic::bench::threadMillis;

namespace {

const QString kGroup = QStringLiteral("g1");

docdb::DocumentSnapshot document(QRandomGenerator &rng, qint64 createdAt)
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    for (int c = 0; c < 20; ++c)
        id.append(QLatin1Char(chars[rng.bounded(62)]));
    const int member = int(rng.bounded(8));
    docdb::ValueMap fields{
        {QStringLiteral("imageUrl"), QStringLiteral("https://store.example/full/") + id},
        {QStringLiteral("thumbnailUrl"), QStringLiteral("https://store.example/thumbs/") + id},
        {QStringLiteral("storagePath"), QStringLiteral("groups/g1/photos/") + id + QStringLiteral(".jpg")},
        {QStringLiteral("thumbnailStoragePath"), QStringLiteral("groups/g1/thumbs/") + id + QStringLiteral(".jpg")},
        {QStringLiteral("uploadedBy"), QStringLiteral("uid-%1").arg(member)},
        {QStringLiteral("uploaderName"), QStringLiteral("Member %1").arg(member)},
        {QStringLiteral("width"), 1600},
        {QStringLiteral("height"), 1200},
        {QStringLiteral("sizeBytes"), 400000},
        {QStringLiteral("createdAt"), docdb::Timestamp{createdAt / 1000, 0}},
    };
    if (rng.bounded(7) == 0)
        fields.insert(QStringLiteral("favoritedBy"), docdb::ValueList{QStringLiteral("uid-1")});
    // Versions as the store gives them: one per write.
    static qint64 version = 0;
    return docdb::DocumentSnapshot{QStringLiteral("groups/g1/photos/") + id, id, true, std::move(fields), false,
                                   ++version};
}

// Documents newest first over `days` days before `end`, as the list query gives them.
QList<docdb::DocumentSnapshot> documents(int n, int days, qint64 end, quint32 seed)
{
    QRandomGenerator rng(seed);
    const qint64 span = qint64(days) * 86'400'000 - 1;
    std::vector<qint64> times;
    for (int i = 0; i < n; ++i)
        times.push_back(end - qint64(rng.bounded(double(span))));
    std::sort(times.begin(), times.end(), std::greater<>());
    QList<docdb::DocumentSnapshot> docs;
    for (qint64 t : times)
        docs.append(document(rng, t));
    return docs;
}

// The roll screen's chain on the GUI thread, from snapshot to list model. The
// state shown stays until the next replaces it, as in the view model.
struct Chain {
    PhotoPageReader reader{kGroup};
    TimelineDays byDay;
    GroupRowListModel model;
    GroupUiState shown;

    void feed(const docdb::QuerySnapshot &snapshot, int limit, qint64 now)
    {
        const PhotoPage page = reader.read(snapshot, limit);
        GroupUiState state;
        state.isLoading = false;
        state.myUid = QStringLiteral("uid-1");
        state.days.days = byDay.update(page.photos, now);
        state.hasMore = page.hasMore;
        model.show(state);
        shown = std::move(state);
    }
};

// The old way: every document read, the timeline and every row built again.
void fullRebuild(GroupRowListModel &model, const docdb::QuerySnapshot &snapshot, qint64 now)
{
    QList<Photo> photos;
    for (const auto &doc : snapshot.documents) {
        if (auto photo = DocumentReaders::toPhoto(doc, kGroup))
            photos.append(*photo);
    }
    GroupUiState state;
    state.isLoading = false;
    state.myUid = QStringLiteral("uid-1");
    state.timeline = BuildTimeline::build(photos, now);
    state.photos = BuildTimeline::orderedPhotos(photos);
    state.hasMore = true;
    model.show(state);
}

// The median CPU time of `measured` over `runs` runs, each after its own `setup`.
double median(int runs, const std::function<void()> &setup, const std::function<void()> &measured)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setup();
        const double start = threadMillis();
        measured();
        times.push_back(threadMillis() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

docdb::QuerySnapshot copied(const QList<docdb::DocumentSnapshot> &docs)
{
    // New values for the same documents, as a new listener delivers them.
    docdb::QuerySnapshot out;
    for (const auto &doc : docs) {
        docdb::DocumentSnapshot copy = doc;
        copy.fields = docdb::ValueMap(doc.fields.toStdMap());
        out.documents.append(copy);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 now = QDateTime(QDate(2025, 6, 1), QTime(20, 0)).toMSecsSinceEpoch();
    const qint64 end = QDateTime(QDate(2025, 6, 1), QTime(19, 0)).toMSecsSinceEpoch();
    // One row, timed and printed when `print`.
    const auto row = [&](int days, int n, bool print) {
        const QList<docdb::DocumentSnapshot> docs = documents(n + 60, days, end, 7);
        const docdb::QuerySnapshot loaded{docs.mid(0, n)};
        docdb::QuerySnapshot paged = copied(docs.mid(0, n + 60));
        QRandomGenerator rng(11);
        docdb::QuerySnapshot live = loaded;
        live.documents.prepend(document(rng, end + 1000));

        std::unique_ptr<Chain> chain;
        const auto fresh = [&] { chain = std::make_unique<Chain>(); };
        const auto open = [&] {
            fresh();
            chain->feed(loaded, n, now);
        };
        const double first = median(5, fresh, [&] { chain->feed(loaded, n, now); });
        const double page = median(5, open, [&] { chain->feed(paged, n + 60, now); });
        const double plusOne = median(5, open, [&] { chain->feed(live, n, now); });
        GroupRowListModel model;
        const double full = median(5, [&] { fullRebuild(model, loaded, now); },
                                   [&] { fullRebuild(model, live, now); });
        if (print)
            std::printf("%8d %6d %10.2f %10.2f %10.2f %10.2f\n", n, days, first, page, plusOne, full);
    };
    // A round untimed first: until the allocator has seen lists this large
    // freed, it maps each one afresh and every page of it faults, which
    // would land on whichever row came first (a running app is past that).
    row(1, 10000, false);
    std::printf("%8s %6s %10s %10s %10s %10s\n", "photos", "days", "first", "+60 page", "+1 live", "full +1");
    for (int days : {365, 1}) {
        for (int n : {1000, 10000})
            row(days, n, true);
    }
    return 0;
}
