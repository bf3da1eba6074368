#pragma once

#include "Domain/FieldEquality.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <optional>
#include <tuple>

namespace brelic {

// One photo of a roll. Equality and hashing cover every field, not just the id.
struct Photo {
    QString id;
    QString groupId;
    QString uploadedBy;
    QString uploaderName;
    std::optional<QString> uploaderPhotoUrl;
    QString imageUrl;
    QString thumbnailUrl;
    QString storagePath;
    QString thumbnailStoragePath;
    std::optional<QString> caption;
    qint64 width = 0;
    qint64 height = 0;
    qint64 sizeBytes = 0;
    qint64 createdAt = 0;
    std::optional<qint64> capturedAt;
    QMap<QString, qint64> reactionCounts; // reaction key -> count
    std::optional<QString> myReaction;
    QList<QString> favoritedBy;

    // Sum of all reaction counts (saturating, so damaged counts cannot overflow).
    qint64 totalReactions() const;

    auto fields() const
    {
        return std::tie(id, groupId, uploadedBy, uploaderName, uploaderPhotoUrl, imageUrl, thumbnailUrl, storagePath,
                        thumbnailStoragePath, caption, width, height, sizeBytes, createdAt, capturedAt,
                        reactionCounts, myReaction, favoritedBy);
    }

    BRELIC_VALUE_EQUALITY(Photo)
};

// The photos of a roll inside the current page window.
struct PhotoPage {
    QList<Photo> photos;
    bool hasMore = false;
    bool isLoadingMore = false;

    auto fields() const { return std::tie(photos, hasMore, isLoadingMore); }

    BRELIC_VALUE_EQUALITY(PhotoPage)
};

} // namespace brelic

Q_DECLARE_METATYPE(brelic::Photo)
Q_DECLARE_METATYPE(brelic::PhotoPage)
