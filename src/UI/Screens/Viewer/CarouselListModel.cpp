/*
 * Presents the viewer's photos to QML as rows with an id, two image addresses and a spoken name.
 * The keyed base model holds the photos and is told here to use the photo id as key; data turns a
 * row and a role into a value, with the two static helpers doing the conversions.
 */
#include "UI/Screens/Viewer/CarouselListModel.h"

namespace brelic::ui {

CarouselListModel::CarouselListModel(QObject *parent)
    : KeyedListModel<Photo>([](const Photo &p) { return p.id; }, parent)
{
    // Only inserted and removed rows are watched, since moves and changes within a row leave the
    // count as it is.
    connect(this, &QAbstractItemModel::rowsInserted, this, &CarouselListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &CarouselListModel::countChanged);
}

QUrl CarouselListModel::address(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Strict parsing rejects malformed text instead of repairing it, and a relative text such as
    // "photos/1.jpg" also gives an empty URL.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.isRelative() ? url : QUrl();
}

QString CarouselListModel::accessibleName(const Photo &photo)
{
    // The caption is not trimmed, so one made only of spaces is still used.
    if (photo.caption && !photo.caption->isEmpty())
        return *photo.caption;
    return QStringLiteral("Photo by ") + photo.uploaderName;
}

QVariant CarouselListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes and those with a parent, so at() receives only a row of this flat
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Photo &photo = at(index.row());
    switch (role) {
    case PhotoIdRole:
        return photo.id;
    case ImageUrlRole:
        return address(photo.imageUrl);
    case ThumbnailUrlRole:
        return address(photo.thumbnailUrl);
    case Qt::DisplayRole:
    case AccessibleNameRole:
        return accessibleName(photo);
    default:
        return {};
    }
}

QHash<int, QByteArray> CarouselListModel::roleNames() const
{
    // These names are what QML delegates bind to. Qt::DisplayRole is answered by data but has no
    // name here.
    return {
        {PhotoIdRole, "photoId"},
        {ImageUrlRole, "imageUrl"},
        {ThumbnailUrlRole, "thumbnailUrl"},
        {AccessibleNameRole, "accessibleName"},
    };
}

} // namespace brelic::ui
