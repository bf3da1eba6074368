#pragma once

#include "UI/Screens/Roll/GridRow.h"
#include "UI/Screens/Roll/GroupUiState.h"
#include "Domain/TimelineDays.h"

#include <QList>
#include <QSet>
#include <QString>

namespace brelic::ui {

// One hero per day that has photos: the most starred, the newest among equals.
QSet<QString> pickHeroes(const QList<TimelineItem> &timeline);

// The rows of the roll, in display order.
QList<GridRow> buildRows(const GroupUiState &state, const QSet<QString> &heroIds);

// The rows above the photos (header, bulk bar, failed uploads, the empty
// state, the uploads); when !showsPhotos(state) they are all the rows.
QList<GridRow> headRows(const GroupUiState &state);
bool showsPhotos(const GroupUiState &state);

// One day's rows: its section, its hero (none while selecting) and its tiles,
// as buildRows lays them out.
QList<GridRow> dayRows(const TimelineDay &day, bool selecting);

// Where a day's photo rows (all but the section) fall among its photos: a
// row shows day.photos.mid(first, count), so a row over equal photos is the
// same row.
struct DaySpan {
    GridRow::Kind kind = GridRow::Kind::tiles;
    qsizetype first = 0;
    qsizetype count = 0;
};
QList<DaySpan> daySpans(const TimelineDay &day, bool selecting);
GridRow dayRow(const TimelineDay &day, const DaySpan &span);
GridRow daySection(const TimelineDay &day);

// The title of the empty state under a filter.
QString emptyFilterTitle(const PhotoFilter &filter);

} // namespace brelic::ui
