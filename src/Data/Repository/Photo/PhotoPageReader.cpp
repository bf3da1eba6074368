#include "Data/Repository/Photo/PhotoPageReader.h"

#include "Core/SameEnds.h"

#include "Data/DocumentReaders.h"

namespace brelic {

namespace {

bool sameDocument(const docdb::DocumentSnapshot &a, const docdb::DocumentSnapshot &b)
{
    return a.id == b.id && a.exists == b.exists && a.fields == b.fields;
}

} // namespace

PhotoPage PhotoPageReader::read(const docdb::QuerySnapshot &snapshot, int limit)
{
    std::lock_guard lock(m_lock);
    const QList<docdb::DocumentSnapshot> &docs = snapshot.documents;
    const qsizetype oldCount = m_documents.size();
    const qsizetype newCount = docs.size();
    // The unchanged head (a page appended) and tail (photos arriving on top).
    const auto [head, tail] = sameEnds(m_documents, docs, sameDocument);

    QList<std::optional<Photo>> photos;
    photos.reserve(newCount);
    for (qsizetype i = 0; i < newCount; ++i) {
        const std::optional<Photo> *known = nullptr;
        if (i < head)
            known = &m_photos.at(i);
        else if (i >= newCount - tail)
            known = &m_photos.at(oldCount - (newCount - i));
        photos.append(known ? *known : DocumentReaders::toPhoto(docs.at(i), m_groupId));
    }

    PhotoPage page;
    page.photos.reserve(newCount);
    for (const std::optional<Photo> &photo : std::as_const(photos)) {
        // Documents without a usable image are left out and not counted.
        if (photo)
            page.photos.append(*photo);
    }
    page.hasMore = page.photos.size() >= limit;
    page.isLoadingMore = false;
    m_documents = docs;
    m_photos = std::move(photos);
    return page;
}

} // namespace brelic
