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

    // A field by name; a dotted name ("counts.heart") walks into maps when no
    // top-level field carries the whole name.
    std::optional<Value> field(const QString &name) const;

    bool operator==(const DocumentSnapshot &) const = default;
};

struct QuerySnapshot {
    QList<DocumentSnapshot> documents;

    bool isEmpty() const { return documents.isEmpty(); }
    bool operator==(const QuerySnapshot &) const = default;
};

} // namespace brelic::docdb
