#pragma once

#include "Domain/Photo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic::ui {

// The viewer's photos and the person's standing in the roll.
struct CarouselUiState {
    Q_GADGET
    QML_VALUE_TYPE(carouselUiState)
    Q_PROPERTY(bool isLoading READ getIsLoading)
    Q_PROPERTY(bool hasMoreToLoad READ getHasMoreToLoad)
    Q_PROPERTY(bool isAdmin READ getIsAdmin)
    Q_PROPERTY(QString myUid READ myUidText)
    Q_PROPERTY(int count READ count)
    Q_PROPERTY(bool isEmpty READ isEmpty)

public:
    QList<Photo> photos;
    std::optional<QString> myUid;
    bool isAdmin = false;
    bool isLoading = true;
    bool hasMoreToLoad = false;

    bool operator==(const CarouselUiState &) const = default;

    bool getIsLoading() const { return isLoading; }
    bool getHasMoreToLoad() const { return hasMoreToLoad; }
    bool getIsAdmin() const { return isAdmin; }
    QString myUidText() const { return myUid.value_or(QString()); }
    int count() const { return int(photos.size()); }
    bool isEmpty() const { return photos.isEmpty(); }

    // -1 when the id is not in the list.
    Q_INVOKABLE int indexOf(const QString &photoId) const;
    Q_INVOKABLE QString idAt(int index) const;
    // The photo with that id, else the first one; none for an empty list.
    const Photo *current(const QString &photoId) const;
    // The current photo as the bars draw it; an empty map for an empty list.
    Q_INVOKABLE QVariantMap currentPhoto(const QString &photoId) const;
    // Where the viewer opens: the given photo when it is listed, else the first.
    Q_INVOKABLE QString seedId(const QString &initialPhotoId) const;

    bool canDelete(const Photo &photo) const;
    // Only the uploader sets a caption.
    bool canEditCaption(const Photo &photo) const;
    bool isFavorite(const Photo &photo) const;
};

} // namespace brelic::ui
