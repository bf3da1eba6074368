#pragma once

#include "Domain/FieldEquality.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <memory>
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

// A photo that never changes once made, held by a count: a large roll's
// lists pass thousands of photos from the page to the days to the rows, and
// copying a Photo costs a dozen counts, comparing one a dozen texts. Copies
// of one SharedPhoto compare by address.
class SharedPhoto {
public:
    SharedPhoto() : m_photo(empty()) {}
    SharedPhoto(Photo photo) : m_photo(std::make_shared<const Photo>(std::move(photo))) {}

    const Photo &operator*() const { return *m_photo; }
    const Photo *operator->() const { return m_photo.get(); }
    operator const Photo &() const { return *m_photo; }

    bool isSharedWith(const SharedPhoto &other) const { return m_photo == other.m_photo; }
    friend bool operator==(const SharedPhoto &a, const SharedPhoto &b)
    {
        return a.m_photo == b.m_photo || *a.m_photo == *b.m_photo;
    }
    friend size_t qHash(const SharedPhoto &photo, size_t seed = 0) { return qHash(*photo.m_photo, seed); }

private:
    static const std::shared_ptr<const Photo> &empty();

    std::shared_ptr<const Photo> m_photo;
};

using PhotoList = QList<SharedPhoto>;

// The photos themselves, for code that keeps or edits plain values.
QList<Photo> photosOf(const PhotoList &photos);

// The photos of a roll inside the current page window.
struct PhotoPage {
    PhotoList photos;
    bool hasMore = false;
    bool isLoadingMore = false;

    auto fields() const { return std::tie(photos, hasMore, isLoadingMore); }

    BRELIC_VALUE_EQUALITY(PhotoPage)
};

} // namespace brelic

// A shared pointer moves as its bytes.
Q_DECLARE_TYPEINFO(brelic::SharedPhoto, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(brelic::Photo)
Q_DECLARE_METATYPE(brelic::PhotoPage)
