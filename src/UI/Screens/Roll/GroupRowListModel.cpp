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

void GroupRowListModel::show(const GroupUiState &state)
{
    QList<GridRow> rows = buildRows(state, pickHeroes(state.timeline));
    QList<GroupRowItem> items;
    items.reserve(rows.size());
    for (GridRow &row : rows) {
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
        items.append(GroupRowItem{std::move(id), std::move(data)});
    }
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
