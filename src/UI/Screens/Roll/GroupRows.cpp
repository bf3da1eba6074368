#include "UI/Screens/Roll/GroupRows.h"

#include "UI/Screens/Roll/RollTexts.h"

namespace brelic::ui {

namespace {

constexpr int kPerRow = 3;

template <typename T>
QString joinedIds(const QList<T> &items)
{
    QString key;
    for (const T &item : items) {
        if (!key.isEmpty())
            key += QLatin1Char('|');
        key += item.id;
    }
    return key;
}

} // namespace

QSet<QString> pickHeroes(const QList<TimelineItem> &timeline)
{
    QSet<QString> heroes;
    const Photo *candidate = nullptr;
    for (const TimelineItem &item : timeline) {
        if (const Photo *photo = item.photo()) {
            if (!candidate || photo->favoritedBy.size() > candidate->favoritedBy.size())
                candidate = photo;
        } else {
            if (candidate)
                heroes.insert(candidate->id);
            candidate = nullptr;
        }
    }
    if (candidate)
        heroes.insert(candidate->id);
    return heroes;
}

QList<GridRow> buildRows(const GroupUiState &state, const QSet<QString> &heroIds)
{
    using Kind = GridRow::Kind;
    QList<GridRow> rows;
    const bool selecting = !state.selectedIds.isEmpty();

    if (!selecting)
        rows.append(GridRow::make(Kind::header));
    if (state.bulkProgress) {
        GridRow row = GridRow::make(Kind::bulk);
        row.bulk = *state.bulkProgress;
        rows.append(row);
    }
    if (const int failed = state.failedCount(); failed > 0) {
        GridRow row = GridRow::make(Kind::failed);
        row.count = failed;
        rows.append(row);
    }

    if (!state.isLoading && state.photos.isEmpty() && state.pendingUploads.isEmpty()) {
        if (state.filter.kind() == PhotoFilter::Kind::all) {
            rows.append(GridRow::make(Kind::empty));
        } else {
            GridRow row = GridRow::make(Kind::emptyFiltered);
            row.filter = state.filter;
            rows.append(row);
        }
        return rows;
    }

    if (!state.pendingUploads.isEmpty() && state.filter.kind() == PhotoFilter::Kind::all) {
        rows.append(GridRow::make(Kind::uploadingHeader));
        for (qsizetype at = 0; at < state.pendingUploads.size(); at += kPerRow) {
            GridRow row = GridRow::make(Kind::pending);
            row.uploads = state.pendingUploads.mid(at, kPerRow);
            row.key = joinedIds(row.uploads);
            rows.append(row);
        }
    }

    QList<Photo> buffer;
    const auto flush = [&rows, &buffer] {
        if (buffer.isEmpty())
            return;
        GridRow row = GridRow::make(Kind::tiles);
        row.key = joinedIds(buffer);
        row.photos = std::exchange(buffer, {});
        rows.append(std::move(row));
    };
    for (const TimelineItem &item : state.timeline) {
        if (const TimelineHeader *header = item.headerData()) {
            flush();
            GridRow row = GridRow::make(Kind::section);
            row.label = header->label;
            row.key = header->key;
            rows.append(row);
        } else if (const Photo *photo = item.photo()) {
            if (!selecting && heroIds.contains(photo->id)) {
                flush();
                GridRow row = GridRow::make(Kind::hero);
                row.photos = {*photo};
                rows.append(row);
            } else {
                buffer.append(*photo);
                if (buffer.size() == kPerRow)
                    flush();
            }
        }
    }
    flush();

    if (state.hasMore)
        rows.append(GridRow::make(Kind::loadingMore));
    return rows;
}

QString emptyFilterTitle(const PhotoFilter &filter)
{
    switch (filter.kind()) {
    case PhotoFilter::Kind::all:
        return QStringLiteral("No photos yet");
    case PhotoFilter::Kind::favorites:
        return QStringLiteral("Nothing starred yet");
    case PhotoFilter::Kind::byUploader:
        return QStringLiteral("No photos from ") + firstWord(filter.name());
    }
    return {};
}

} // namespace brelic::ui
