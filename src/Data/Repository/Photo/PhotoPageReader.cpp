#include "Data/Repository/Photo/PhotoPageReader.h"

#include "Core/SameEnds.h"

#include "Data/DocumentReaders.h"

namespace brelic {

namespace {

bool sameDocument(const docdb::DocumentSnapshot &a, const docdb::DocumentSnapshot &b)
{
    return a.id == b.id && a.exists == b.exists && a.fields == b.fields;
}

qsizetype readable(const QList<std::optional<Photo>> &photos, qsizetype from, qsizetype to)
{
    qsizetype count = 0;
    for (qsizetype i = from; i < to; ++i)
        count += photos.at(i).has_value();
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
        // read, and the page changes in place rather than being copied.
        const auto [head, tail] = sameEnds(m_documents, docs, sameDocument);
        const qsizetype removed = oldCount - head - tail;
        const qsizetype added = newCount - head - tail;

        const qsizetype at = readable(m_photos, 0, head);
        m_page.remove(at, readable(m_photos, head, head + removed));
        m_photos.remove(head, removed);

        QList<std::optional<Photo>> read;
        QList<Photo> shown;
        read.reserve(added);
        for (qsizetype i = head; i < head + added; ++i) {
            read.append(DocumentReaders::toPhoto(docs.at(i), m_groupId));
            // Documents without a usable image are left out and not counted.
            if (read.last())
                shown.append(*read.last());
        }
        m_photos.insert(head, added, std::nullopt);
        std::move(read.begin(), read.end(), m_photos.begin() + head);
        m_page.insert(at, shown.size(), Photo());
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
