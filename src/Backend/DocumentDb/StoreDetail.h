#pragma once

// Helpers the store's source files share; not for use outside the store.

#include "Backend/DocumentDb/Codec.h"
#include "Backend/DocumentDb/Snapshot.h"
#include "Core/PlatformError.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <sqlite3.h>

#include <optional>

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

inline DocumentSnapshot makeSnapshot(const QString &parent, const QString &id, std::optional<ValueMap> fields)
{
    DocumentSnapshot snap;
    snap.path = parent + QLatin1Char('/') + id;
    snap.id = id;
    snap.exists = fields.has_value();
    if (fields)
        snap.fields = std::move(*fields);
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

inline QByteArray rangeEnd(QByteArray prefix)
{
    prefix.append(char(0xFF));
    return prefix;
}

} // namespace brelic::docdb::storedetail
