#pragma once

// Helpers the store's source files share; not for use outside the store.

#include "Backend/DocumentDb/Codec.h"
#include "Backend/DocumentDb/Snapshot.h"
#include "Core/PlatformError.h"

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace brelic::docdb {

// Index keys one after the other in one buffer: a document has a few, and
// one allocation holds them all.
struct IndexKeys {
    QByteArray bytes;
    QVarLengthArray<int, 6> ends;

    qsizetype size() const { return ends.size(); }
    bool isEmpty() const { return ends.isEmpty(); }
    QByteArrayView operator[](qsizetype i) const
    {
        const int from = i == 0 ? 0 : ends[i - 1];
        return QByteArrayView(bytes.constData() + from, ends[i] - from);
    }
};

} // namespace brelic::docdb

namespace brelic::docdb::storedetail {


[[noreturn]] inline void throwCode(qint64 code, const QString &message)
{
    throw PlatformError(ErrorDomain::Firestore, code, message);
}

inline QString collectionIdOf(const QString &parent)
{
    return parent.mid(parent.lastIndexOf(QLatin1Char('/')) + 1);
}

inline void bindText(sqlite3_stmt *s, int i, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// `bytes` must outlive the statement's step: nothing is copied.
inline void bindBlob(sqlite3_stmt *s, int i, const QByteArray &bytes)
{
    // A zero-length blob must still be a blob, not NULL.
    sqlite3_bind_blob(s, i, bytes.constData() ? bytes.constData() : "", int(bytes.size()), SQLITE_STATIC);
}

inline void bindUtf8(sqlite3_stmt *s, int i, const QByteArray &utf8)
{
    sqlite3_bind_text(s, i, utf8.constData() ? utf8.constData() : "", int(utf8.size()), SQLITE_STATIC);
}

inline QString columnText(sqlite3_stmt *s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

inline QByteArray columnBlob(sqlite3_stmt *s, int i)
{
    return QByteArray(static_cast<const char *>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
}

// Valid until the statement steps or resets: for reading in place.
inline QByteArrayView columnBytes(sqlite3_stmt *s, int i)
{
    return QByteArrayView(static_cast<const char *>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
}

inline DocumentSnapshot makeSnapshot(const QString &parent, const QString &id, std::optional<ValueMap> fields,
                                     qint64 version = 0)
{
    DocumentSnapshot snap;
    snap.path = parent + QLatin1Char('/') + id;
    snap.id = id;
    snap.exists = fields.has_value();
    if (fields) {
        snap.fields = std::move(*fields);
        snap.version = version;
    }
    return snap;
}


// An index row's key is the index, the collection path, the filter key (none
// for an index without a filter), the order key and the document id, one
// after the other. Every part but the id ends by itself, so the bytes sort as
// the parts do in turn, and one index's rows for one collection and filter
// value are one range: the prefix up to there, and what follows starts below
// 0xFF.

// The collection path as it appears in index keys.
inline QByteArray parentKeyOf(const QByteArray &parentUtf8)
{
    QByteArray out;
    out.reserve(parentUtf8.size() + 2);
    codec::appendEscaped(out, parentUtf8);
    return out;
}

inline void appendIndexNumber(QByteArray &out, qint64 ix)
{
    char be[8];
    qToBigEndian(quint64(ix), be);
    out.append(be, 8);
}

inline QByteArray indexKeyPrefix(qint64 ix, const QByteArray &parentKey)
{
    QByteArray out;
    out.reserve(8 + parentKey.size());
    appendIndexNumber(out, ix);
    out.append(parentKey);
    return out;
}

// Byte order, as QByteArray compares.
inline bool keyLess(QByteArrayView a, QByteArrayView b)
{
    const int c = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
    return c != 0 ? c < 0 : a.size() < b.size();
}

// The keys of `a` that `b` does not hold; both in key order.
inline IndexKeys keysNotIn(const IndexKeys &a, const IndexKeys &b)
{
    IndexKeys out;
    qsizetype j = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QByteArrayView key = a[i];
        while (j < b.size() && keyLess(b[j], key))
            ++j;
        if (j < b.size() && b[j] == key)
            continue;
        out.bytes.append(key);
        out.ends.append(int(out.bytes.size()));
    }
    return out;
}

inline QByteArray rangeEnd(QByteArray prefix)
{
    prefix.append(char(0xFF));
    return prefix;
}

} // namespace brelic::docdb::storedetail
