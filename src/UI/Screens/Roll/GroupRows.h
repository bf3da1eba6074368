#pragma once

#include "UI/Screens/Roll/GridRow.h"
#include "UI/Screens/Roll/GroupUiState.h"

#include <QList>
#include <QSet>
#include <QString>

namespace brelic::ui {

// One hero per day that has photos: the most starred, the newest among equals.
QSet<QString> pickHeroes(const QList<TimelineItem> &timeline);

// The rows of the roll, in display order.
QList<GridRow> buildRows(const GroupUiState &state, const QSet<QString> &heroIds);

// The title of the empty state under a filter.
QString emptyFilterTitle(const PhotoFilter &filter);

} // namespace brelic::ui
