#pragma once

#include "Backend/DocumentDb/Snapshot.h"
#include "Domain/Photo.h"

#include <QList>
#include <QString>

#include <mutex>
#include <optional>
#include <vector>

namespace brelic {

// Reads a roll's list snapshots into pages. A photo list grows by pages and
// changes a photo at a time, so each snapshot is read against the one before:
// a document that is still there with the same fields keeps the photo read
// from it, and only new or changed documents are read again.
class PhotoPageReader {
public:
    explicit PhotoPageReader(QString groupId) : m_groupId(std::move(groupId)) {}

    // `limit` is the window the snapshot was asked for.
    PhotoPage read(const docdb::QuerySnapshot &snapshot, int limit);

private:
    const QString m_groupId;
    std::mutex m_lock;
    QList<docdb::DocumentSnapshot> m_documents;
    // What each of m_documents was read as.
    std::vector<std::optional<SharedPhoto>> m_photos;
    // The photos read, in document order: the last page given out.
    PhotoList m_page;
};

} // namespace brelic
