#pragma once

#include "Backend/DocumentDb/Value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace brelic::docdb {

class CollectionReference;

// A client-generated document id: 20 characters of A-Z, a-z and 0-9 drawn
// from the system's CSPRNG, so ids are unguessable and need no request.
QString generateDocumentId();

// Why `segment` cannot be an id ("" when it can): empty, ".", "..", a "/", a
// control character or a lone surrogate would otherwise address another
// document or none at all.
QString invalidSegmentReason(const QString &segment);

// A reference that was built from a bad path keeps the reason instead of
// throwing, so building a reference never fails; every operation on it fails
// with an invalid-argument error instead.
class DocumentReference {
public:
    DocumentReference() = default;

    bool isValid() const { return m_error.isEmpty() && !m_path.isEmpty(); }
    QString invalidReason() const;
    const QString &path() const { return m_path; }
    QString id() const;
    // The collection path the document lives in ("groups/g1/photos").
    QString parentPath() const;
    CollectionReference parent() const;
    CollectionReference collection(const QString &collectionId) const;

    bool operator==(const DocumentReference &) const = default;

private:
    friend class CollectionReference;
    friend DocumentReference document(const QString &path);
    QString m_path;
    QString m_error;
};

enum class FilterOp { EqualTo, ArrayContains };
enum class Direction { Ascending, Descending };

struct Filter {
    QString field;
    FilterOp op = FilterOp::EqualTo;
    Value value;
    bool operator==(const Filter &) const = default;
};

struct OrderBy {
    QString field;
    Direction direction = Direction::Ascending;
    bool operator==(const OrderBy &) const = default;
};

// The documents of one collection, optionally with one filter, one order and
// a limit. Builders return a new query; a second filter or order, or a limit
// below 1, makes the query invalid rather than silently different.
class Query {
public:
    Query() = default;

    bool isValid() const { return m_error.isEmpty() && !m_collectionPath.isEmpty(); }
    QString invalidReason() const;
    const QString &collectionPath() const { return m_collectionPath; }
    // Last segment of the collection path ("photos").
    QString collectionId() const;
    const std::optional<Filter> &filter() const { return m_filter; }
    const std::optional<OrderBy> &order() const { return m_order; }
    std::optional<int> limitCount() const { return m_limit; }

    Query whereEqualTo(const QString &field, const Value &value) const;
    Query whereArrayContains(const QString &field, const Value &value) const;
    Query orderBy(const QString &field, Direction direction = Direction::Ascending) const;
    Query limit(int count) const;

    bool operator==(const Query &) const = default;

protected:
    QString m_collectionPath;
    QString m_error;
    std::optional<Filter> m_filter;
    std::optional<OrderBy> m_order;
    std::optional<int> m_limit;

    friend CollectionReference collection(const QString &path);
    friend class DocumentReference;
};

class CollectionReference : public Query {
public:
    CollectionReference() = default;

    const QString &path() const { return m_collectionPath; }
    QString id() const { return collectionId(); }
    // A document of this collection; `id` is one segment, never a path.
    DocumentReference document(const QString &id) const;
    // A new document with a client-generated id.
    DocumentReference document() const;
};

// A collection by its full path ("groups" or "groups/g1/photos").
CollectionReference collection(const QString &path);
// A document by its full path ("groups/g1").
DocumentReference document(const QString &path);

} // namespace brelic::docdb
