/*
 * Turns a GroupUiState into the flat row list that QML shows. show builds the head rows, then a
 * section row and photo rows for each day, and hands the list to apply. Rows of the last call are
 * kept in m_kept by day key, so an unchanged day is reused whole and a changed one reuses the rows
 * whose photos stayed the same. Kept rows carry the viewer's stars, so they hold for one uid and
 * only while nothing is selected. data serves the rows to delegates by role.
 */
#include "UI/Screens/Roll/GroupRowListModel.h"

#include "UI/Screens/Roll/GroupRows.h"

#include "Core/SameEnds.h"

#include <functional>

namespace brelic::ui {

GroupRowListModel::GroupRowListModel(QObject *parent)
    : KeyedListModel<GroupRowItem>([](const GroupRowItem &item) { return item.id; }, parent)
{
}

QVariantMap GroupRowListModel::photoMap(const Photo &photo, bool selected, bool favorite)
{
    // Absent optionals become empty strings, so QML gets a string under these keys either way.
    return {
        {QStringLiteral("id"), photo.id},
        {QStringLiteral("imageUrl"), photo.imageUrl},
        {QStringLiteral("thumbnailUrl"), photo.thumbnailUrl},
        {QStringLiteral("uploadedBy"), photo.uploadedBy},
        {QStringLiteral("uploaderName"), photo.uploaderName},
        {QStringLiteral("uploaderPhotoUrl"), photo.uploaderPhotoUrl.value_or(QString())},
        {QStringLiteral("caption"), photo.caption.value_or(QString())},
        {QStringLiteral("starCount"), int(photo.favoritedBy.size())},
        {QStringLiteral("totalReactions"), photo.totalReactions()},
        {QStringLiteral("selected"), selected},
        {QStringLiteral("favorite"), favorite},
    };
}

QVariantMap GroupRowListModel::uploadMap(const PendingUpload &upload)
{
    return {
        {QStringLiteral("id"), upload.id},
        {QStringLiteral("localUri"), upload.localUri},
        {QStringLiteral("progress"), double(upload.progress)},
        {QStringLiteral("failed"), upload.state == UploadState::failed},
    };
}

QVariant GroupRowListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GroupRowItem &item = at(index.row());
    const GridRow &row = item.row();
    const QList<bool> &selected = item.data->selected;
    const QList<bool> &favorite = item.data->favorite;
    switch (role) {
    case RowIdRole:
        return item.id;
    case KindRole:
        return row.kindName();
    case LabelRole:
        return row.label;
    case KeyRole:
        return row.key;
    case CountRole:
        return row.count;
    case TitleRole:
        return row.kind == GridRow::Kind::emptyFiltered ? emptyFilterTitle(row.filter) : QString();
    case PhotoRole:
        // Only a hero fills this role; other kinds give an empty map, and tiles use PhotosRole.
        if (row.kind != GridRow::Kind::hero || row.photos.isEmpty())
            return QVariantMap();
        return photoMap(row.photos.first(), selected.value(0), favorite.value(0));
    case PhotosRole: {
        QVariantList photos;
        if (row.kind == GridRow::Kind::tiles) {
            for (qsizetype i = 0; i < row.photos.size(); ++i)
                photos.append(photoMap(row.photos.at(i), selected.value(i), favorite.value(i)));
        }
        return photos;
    }
    case UploadsRole: {
        QVariantList uploads;
        for (const PendingUpload &upload : row.uploads)
            uploads.append(uploadMap(upload));
        return uploads;
    }
    case BulkActionRole:
        return int(row.bulk.action);
    case BulkDoneRole:
        return row.bulk.done;
    case BulkTotalRole:
        return row.bulk.total;
    default:
        return {};
    }
}

QHash<int, QByteArray> GroupRowListModel::roleNames() const
{
    return {
        {RowIdRole, "rowId"},
        {KindRole, "kind"},
        {LabelRole, "label"},
        {KeyRole, "key"},
        {CountRole, "count"},
        {TitleRole, "title"},
        {PhotoRole, "photo"},
        {PhotosRole, "photos"},
        {UploadsRole, "uploads"},
        {BulkActionRole, "bulkAction"},
        {BulkDoneRole, "bulkDone"},
        {BulkTotalRole, "bulkTotal"},
    };
}

GroupRowItem GroupRowListModel::itemFor(GridRow row, const GroupUiState &state)
{
    auto data = QSharedPointer<GroupRowItem::Data>::create();
    // The id is read before the move below, which leaves row without the fields it is built from.
    QString id = row.id();
    data->row = std::move(row);
    const GridRow &shown = data->row;
    data->selected.reserve(shown.photos.size());
    data->favorite.reserve(shown.photos.size());
    for (const Photo &photo : shown.photos) {
        data->selected.append(state.selectedIds.contains(photo.id));
        // Without a known uid no photo counts as starred.
        data->favorite.append(state.myUid.has_value() && photo.favoritedBy.contains(*state.myUid));
    }
    return GroupRowItem{std::move(id), std::move(data)};
}

// Builds one day's rows, taking over those of before where they still fit. items holds the section
// row first, then one row per span, so the row of span n is at n + 1.
GroupRowListModel::KeptDay GroupRowListModel::dayItems(const std::shared_ptr<const TimelineDay> &day,
                                                       const KeptDay *before, const GroupUiState &state,
                                                       bool selecting)
{
    KeptDay out{day, {}, daySpans(*day, selecting)};
    out.items.reserve(out.spans.size() + 1);
    // The section row is reused while the label it shows is equal; the key already matches through
    // the lookup in show.
    if (before && before->day->label == day->label)
        out.items.append(before->items.first());
    else
        out.items.append(itemFor(daySection(*day), state));

    // A row over photos equal to those of a row the day had before is that
    // row: one photo more in a long day leaves most of its rows as they were.
    const qsizetype oldSize = before ? before->day->photos.size() : 0;
    const qsizetype newSize = day->photos.size();
    // Counts the equal photos at the front and at the back; rows lying wholly inside either run
    // can be taken over.
    const SameEnds same = before ? sameEnds(before->day->photos, day->photos, std::equal_to<SharedPhoto>()) : SameEnds{};
    qsizetype old = 0;
    for (const DaySpan &span : std::as_const(out.spans)) {
        qsizetype from = -1;
        // Finds where the span began in the old day: front rows at the same index, back rows
        // shifted by the change in size. With one photo added in front of 10, newSize is 11 and
        // same.tail is 10, so a span at 7 looks for an old one at 7 - 11 + 10 = 6.
        if (span.first + span.count <= same.head)
            from = span.first;
        else if (span.first >= newSize - same.tail)
            from = span.first - newSize + oldSize;
        if (from >= 0) {
            // old only moves forward, so both span lists must run in rising order of first; the
            // day is then matched in one pass.
            while (old < before->spans.size() && before->spans.at(old).first < from)
                ++old;
            if (old < before->spans.size()) {
                const DaySpan &was = before->spans.at(old);
                // The start alone is not enough: the old row must cover as many photos in the same
                // kind of row.
                if (was.first == from && was.count == span.count && was.kind == span.kind) {
                    out.items.append(before->items.at(old + 1));
                    continue;
                }
            }
        }
        out.items.append(itemFor(dayRow(*day, span), state));
    }
    return out;
}

void GroupRowListModel::show(const GroupUiState &state)
{
    QList<GroupRowItem> items;
    for (GridRow &row : headRows(state))
        items.append(itemFor(std::move(row), state));
    if (!showsPhotos(state)) {
        m_kept.clear();
        apply(items);
        return;
    }

    const TimelineDayList days = state.days.days.isEmpty() && !state.timeline.isEmpty()
                                     ? TimelineDays::split(state.timeline)
                                     : state.days.days;
    // A day's rows are kept while what marks its photos is the same; a
    // selection marks photos, so nothing is kept while there is one.
    const bool selecting = !state.selectedIds.isEmpty();
    if (selecting || state.myUid != m_keptUid)
        m_kept.clear();
    QHash<QString, KeptDay> kept;
    kept.reserve(days.size());
    for (const auto &day : days) {
        const auto it = m_kept.constFind(day->key);
        // Points into m_kept, which must stay untouched until the loop is over.
        const KeptDay *before = it != m_kept.cend() ? &*it : nullptr;
        // The same day object means the same photos, so its rows are copied without comparing
        // them.
        KeptDay built = before && before->day == day ? *before : dayItems(day, before, state, selecting);
        items.append(built.items);
        if (!selecting)
            kept.insert(day->key, std::move(built));
    }
    // Replaced whole, which drops days no longer shown. During a selection it ends up empty, so
    // the first call after one builds all rows anew.
    m_kept = std::move(kept);
    m_keptUid = state.myUid;

    if (state.hasMore)
        items.append(itemFor(GridRow::make(GridRow::Kind::loadingMore), state));
    apply(items);
}

QList<GridRow> GroupRowListModel::rows() const
{
    QList<GridRow> out;
    out.reserve(items().size());
    for (const GroupRowItem &item : items())
        out.append(item.row());
    return out;
}

} // namespace brelic::ui
