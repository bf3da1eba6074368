#pragma once

#include "Backend/DocumentDb/Value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>

#include <optional>

namespace brelic::docdb::codec {

// Stored form of a document's fields (CBOR). Integers stay integers and
// doubles stay doubles on the way back. Encoding throws invalid-argument for
// maps and arrays nested past kMaxNestingDepth; decoding throws internal when
// the bytes are not a document this code wrote or nest past that depth.
QByteArray encodeDocument(const ValueMap &fields);
ValueMap decodeDocument(QByteArrayView bytes);
// The same through Qt's general CBOR reader, which decodeDocument falls back
// on for any form it does not write itself; for tests that compare the two.
ValueMap decodeWithCborReader(QByteArrayView bytes);

// A byte string whose memcmp order is the database's value order
// (Value::compare) and which two values share exactly when they compare
// equal (1 and 1.0, -0.0 and 0.0, any two NaNs): the query index's filter and
// order keys, and how array sentinels find an element already there.
QByteArray valueKey(const Value &value);
// The same key, appended to `out`.
void appendValueKey(QByteArray &out, const Value &value);
// For keys built on the stack: the same bytes without an allocation apiece.
using KeyBuffer = QVarLengthArray<char, 512>;
void appendValueKey(KeyBuffer &out, const Value &value);

// Appends `bytes` so that they end by themselves and keep their memcmp
// order, for byte strings that are one part of a longer key.
void appendEscaped(QByteArray &out, const QByteArray &bytes);

// The value at a dotted field path, when every step is a map; it lives as
// long as `fields` is left unchanged.
const Value *lookup(const ValueMap &fields, const QString &fieldPath);

} // namespace brelic::docdb::codec
