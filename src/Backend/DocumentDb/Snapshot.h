#pragma once

#include "Backend/DocumentDb/Value.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelic::docdb {

struct DocumentSnapshot {
    // Full path, e.g. "groups/abc/photos/xyz".
    QString path;
    // Last path segment.
    QString id;
    bool exists = false;
    ValueMap fields;
    // Always false: commits land directly in the shared store, so nothing a
    // snapshot shows is ever waiting to be written.
    bool hasPendingWrites = false;
    // The commit that left the document as it is: each commit gives what it
    // writes a version never given before, so two snapshots of one document
    // with the same version hold the same fields, shared or not. 0 when not
    // known.
    qint64 version = 0;

    // A field by name; a dotted name ("counts.heart") walks into maps when no
    // top-level field carries the whole name.
    std::optional<Value> field(const QString &name) const;

    // Equal as ==, told by the version where both snapshots carry the same
    // one rather than by comparing every field.
    bool isSameAs(const DocumentSnapshot &other) const
    {
        if (version != 0 && version == other.version)
            return path == other.path && exists == other.exists && hasPendingWrites == other.hasPendingWrites;
        return *this == other;
    }

    // What the document holds; the version only says which write put it there.
    friend bool operator==(const DocumentSnapshot &a, const DocumentSnapshot &b)
    {
        return a.path == b.path && a.id == b.id && a.exists == b.exists && a.fields == b.fields
               && a.hasPendingWrites == b.hasPendingWrites;
    }
};

struct QuerySnapshot {
    QList<DocumentSnapshot> documents;

    bool isEmpty() const { return documents.isEmpty(); }
    bool operator==(const QuerySnapshot &) const = default;
};

} // namespace brelic::docdb
