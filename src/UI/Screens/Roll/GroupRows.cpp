/*
 * Turns the state of a roll into the flat list of rows the grid shows, by two routes. buildRows
 * walks the whole timeline once and lets TileRows gather the photos between two headers; daySpans,
 * dayRow and daySection lay out a single day by index, so spans can be compared before a row is
 * built. Both routes put at most three tiles in a row, break the tiles around a hero and drop
 * heroes while selecting. A change to one layout therefore needs the same change in the other.
 */
#include "UI/Screens/Roll/GroupRows.h"

#include "UI/Screens/Roll/RollTexts.h"

#include <algorithm>

namespace brelic::ui {

namespace {

constexpr int kPerRow = 3;

// Ids a, b and c give "a|b|c". Only the ids and their order count, so a photo whose stars change
// keeps the key of its row.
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

// Both routes build their section through here, so a day gets the same label and key either way.
GridRow sectionRow(const TimelineHeader &header)
{
    GridRow row = GridRow::make(GridRow::Kind::section);
    row.label = header.label;
    row.key = header.key;
    return row;
}

// Lays photos out as heroes and rows of up to three tiles, appending to `rows`.
class TileRows {
public:
    explicit TileRows(QList<GridRow> &rows) : m_rows(rows) {}

    // A hero first closes the row being filled, so earlier photos stay above it even if that row
    // is short: a, b, hero c, d become [a b], [c], [d].
    void add(const Photo &photo, bool hero)
    {
        if (hero) {
            flush();
            GridRow row = GridRow::make(GridRow::Kind::hero);
            row.photos = {photo};
            m_rows.append(std::move(row));
            return;
        }
        m_buffer.append(photo);
        if (m_buffer.size() == kPerRow)
            flush();
    }

    // Must be called before anything else is appended to the shared list and once at the end;
    // otherwise up to two waiting photos land under the wrong section or are lost. With nothing
    // waiting it adds no row.
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        GridRow row = GridRow::make(GridRow::Kind::tiles);
        row.key = joinedIds(m_buffer);
        // The key is taken before this line because the exchange leaves the buffer empty for the
        // next row.
        row.photos = std::exchange(m_buffer, {});
        m_rows.append(std::move(row));
    }

private:
    QList<GridRow> &m_rows;
    QList<Photo> m_buffer;
};

} // namespace

// A header closes the day before it. The strict comparison keeps the earlier photo on a tie, so
// stars of 1, 3, 3 pick the second photo.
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
    // No header follows the last day, so its candidate is added here.
    if (candidate)
        heroes.insert(candidate->id);
    return heroes;
}

QList<GridRow> headRows(const GroupUiState &state)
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

    // The empty state needs loading to be over, no photos and no uploads; it is then the last row.
    if (!state.isLoading && !state.hasPhotos() && state.pendingUploads.isEmpty()) {
        if (state.filter.kind() == PhotoFilter::Kind::all) {
            rows.append(GridRow::make(Kind::empty));
        } else {
            GridRow row = GridRow::make(Kind::emptyFiltered);
            row.filter = state.filter;
            rows.append(row);
        }
        return rows;
    }

    // Seven uploads start rows at 0, 3 and 6 and give 3, 3 and 1 tiles, as mid() stops at the end
    // of the list.
    if (!state.pendingUploads.isEmpty() && state.filter.kind() == PhotoFilter::Kind::all) {
        rows.append(GridRow::make(Kind::uploadingHeader));
        for (qsizetype at = 0; at < state.pendingUploads.size(); at += kPerRow) {
            GridRow row = GridRow::make(Kind::pending);
            row.uploads = state.pendingUploads.mid(at, kPerRow);
            row.key = joinedIds(row.uploads);
            rows.append(row);
        }
    }
    return rows;
}

// The exact opposite of the empty state's test in headRows. Change both together, or buildRows may
// add rows beneath an empty state.
bool showsPhotos(const GroupUiState &state)
{
    return state.isLoading || state.hasPhotos() || !state.pendingUploads.isEmpty();
}

QList<GridRow> buildRows(const GroupUiState &state, const QSet<QString> &heroIds)
{
    QList<GridRow> rows = headRows(state);
    if (!showsPhotos(state))
        return rows;
    const bool selecting = !state.selectedIds.isEmpty();
    TileRows tiles(rows);
    for (const TimelineItem &item : state.timelineItems()) {
        if (const TimelineHeader *header = item.headerData()) {
            tiles.flush();
            rows.append(sectionRow(*header));
        } else if (const Photo *photo = item.photo()) {
            tiles.add(*photo, !selecting && heroIds.contains(photo->id));
        }
    }
    // The last day's short row has to go out before the loading row, or it would end up below it.
    tiles.flush();

    if (state.hasMore)
        rows.append(GridRow::make(GridRow::Kind::loadingMore));
    return rows;
}

// With 8 photos and the hero at index 4 the spans are tiles (0, 3) and (3, 1), hero (4, 1), tiles
// (5, 3). While selecting, hero stays -1 and the whole day is cut into tiles from index 0.
QList<DaySpan> daySpans(const TimelineDay &day, bool selecting)
{
    // The day's hero: the most starred, the newest among equals.
    qsizetype hero = -1;
    if (!selecting) {
        for (qsizetype i = 0; i < day.photos.size(); ++i) {
            if (hero < 0 || day.photos.at(i)->favoritedBy.size() > day.photos.at(hero)->favoritedBy.size())
                hero = i;
        }
    }
    QList<DaySpan> spans;
    // The hero can leave a short row on both sides, so size / 3 + 2 is the most spans a day can
    // need: 4 for the 8 photos above.
    spans.reserve(day.photos.size() / kPerRow + 2);
    const auto tiles = [&spans](qsizetype from, qsizetype to) {
        for (qsizetype at = from; at < to; at += kPerRow)
            spans.append({GridRow::Kind::tiles, at, std::min<qsizetype>(kPerRow, to - at)});
    };
    qsizetype next = 0;
    if (hero >= 0) {
        tiles(0, hero);
        spans.append({GridRow::Kind::hero, hero, 1});
        next = hero + 1;
    }
    tiles(next, day.photos.size());
    return spans;
}

// The span must come from daySpans over the same photos, since its indexes point into this day.
// Only tiles get a key of joined ids.
GridRow dayRow(const TimelineDay &day, const DaySpan &span)
{
    GridRow row = GridRow::make(span.kind);
    row.photos = photosOf(day.photos.mid(span.first, span.count));
    if (span.kind == GridRow::Kind::tiles)
        row.key = joinedIds(row.photos);
    return row;
}

GridRow daySection(const TimelineDay &day)
{
    return sectionRow(TimelineHeader{day.label, day.key});
}

QList<GridRow> dayRows(const TimelineDay &day, bool selecting)
{
    QList<GridRow> rows;
    rows.append(daySection(day));
    for (const DaySpan &span : daySpans(day, selecting))
        rows.append(dayRow(day, span));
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
