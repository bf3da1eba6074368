#include "UI/Screens/Roll/GroupRowListModel.h"

#include "UI/Screens/Roll/GroupRows.h"

namespace brelic::ui {

GroupRowListModel::GroupRowListModel(QObject *parent)
    : KeyedListModel<GroupRowItem>([](const GroupRowItem &item) { return item.id; }, parent)
{
}

QVariantMap GroupRowListModel::photoMap(const Photo &photo, bool selected, bool favorite)
{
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
    QString id = row.id();
    data->row = std::move(row);
    const GridRow &shown = data->row;
    data->selected.reserve(shown.photos.size());
    data->favorite.reserve(shown.photos.size());
    for (const Photo &photo : shown.photos) {
        data->selected.append(state.selectedIds.contains(photo.id));
        data->favorite.append(state.myUid.has_value() && photo.favoritedBy.contains(*state.myUid));
    }
    return GroupRowItem{std::move(id), std::move(data)};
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
    // A day's rows are kept while the day and what marks its photos are the
    // same; a selection marks photos, so nothing is kept while there is one.
    const bool selecting = !state.selectedIds.isEmpty();
    if (selecting || state.myUid != m_keptUid)
        m_kept.clear();
    QHash<const TimelineDay *, KeptDay> kept;
    for (const auto &day : days) {
        if (const auto it = m_kept.constFind(day.get()); it != m_kept.cend()) {
            items.append(it->items);
            kept.insert(day.get(), *it);
            continue;
        }
        KeptDay built{day, {}};
        for (GridRow &row : dayRows(*day, selecting))
            built.items.append(itemFor(std::move(row), state));
        items.append(built.items);
        if (!selecting)
            kept.insert(day.get(), std::move(built));
    }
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
