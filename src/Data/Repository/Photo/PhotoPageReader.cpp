#include "Data/Repository/Photo/PhotoPageReader.h"

#include "Core/SameEnds.h"

#include "Data/DocumentReaders.h"

namespace brelic {

namespace {

bool sameDocument(const docdb::DocumentSnapshot &a, const docdb::DocumentSnapshot &b)
{
    // A new listener delivers documents read again: their versions spare
    // comparing the fields of a whole roll.
    if (a.version != 0 && a.version == b.version)
        return a.id == b.id && a.exists == b.exists;
    return a.id == b.id && a.exists == b.exists && a.fields == b.fields;
}

qsizetype readable(const std::vector<std::optional<SharedPhoto>> &photos, qsizetype from, qsizetype to)
{
    qsizetype count = 0;
    for (qsizetype i = from; i < to; ++i)
        count += photos[size_t(i)].has_value();
    return count;
}

} // namespace

PhotoPage PhotoPageReader::read(const docdb::QuerySnapshot &snapshot, int limit)
{
    std::lock_guard lock(m_lock);
    const QList<docdb::DocumentSnapshot> &docs = snapshot.documents;
    if (!docs.isSharedWith(m_documents)) {
        const qsizetype oldCount = m_documents.size();
        const qsizetype newCount = docs.size();
        // The unchanged head (a page appended) and tail (photos arriving on
        // top) keep their photos where they are: only what lies between is
        // read, and the page changes there (a copy of it, while the last
        // page given out is still held, costs a count per photo).
        const auto [head, tail] = sameEnds(m_documents, docs, sameDocument);
        const qsizetype removed = oldCount - head - tail;
        const qsizetype added = newCount - head - tail;

        const qsizetype at = readable(m_photos, 0, head);
        m_page.remove(at, readable(m_photos, head, head + removed));
        m_photos.erase(m_photos.begin() + head, m_photos.begin() + head + removed);

        std::vector<std::optional<SharedPhoto>> read;
        PhotoList shown;
        read.reserve(size_t(added));
        for (qsizetype i = head; i < head + added; ++i) {
            std::optional<Photo> photo = DocumentReaders::toPhoto(docs.at(i), m_groupId);
            // Documents without a usable image are left out and not counted.
            if (photo)
                shown.append(SharedPhoto(std::move(*photo)));
            read.push_back(photo ? std::optional<SharedPhoto>(shown.last()) : std::nullopt);
        }
        m_photos.insert(m_photos.begin() + head, std::make_move_iterator(read.begin()),
                        std::make_move_iterator(read.end()));
        m_page.insert(at, shown.size(), SharedPhoto());
        std::move(shown.begin(), shown.end(), m_page.begin() + at);
        m_documents = docs;
    }

    PhotoPage page;
    page.photos = m_page;
    page.hasMore = page.photos.size() >= limit;
    page.isLoadingMore = false;
    return page;
}

} // namespace brelic
