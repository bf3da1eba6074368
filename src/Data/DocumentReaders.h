#pragma once

#include "Core/Clock.h"
#include "Domain/Group.h"
#include "Domain/Member.h"
#include "Domain/Photo.h"
#include "Backend/DocumentDb/Snapshot.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Field readers with fixed fallbacks, so a damaged or half-written document
// still gives a usable value, and the mappers from documents to value types.
// No reader throws. Numbers that do not fit (NaN, infinities, out of range)
// give the fallback or saturate; they never reach undefined behaviour.
namespace brelic::DocumentReaders {

using docdb::DocumentSnapshot;

// A non-blank text, untrimmed; none for anything else (blank = only spaces and tabs).
std::optional<QString> str(const DocumentSnapshot &doc, const QString &field);
// A boolean's value, else the fallback.
bool boolean(const DocumentSnapshot &doc, const QString &field, bool fallback);
// A number's integer value (fractions cut towards zero, saturated), else the fallback.
qint64 integer(const DocumentSnapshot &doc, const QString &field, qint64 fallback);
// The same as integer(): integers are 64 bits wide throughout.
qint64 longInteger(const DocumentSnapshot &doc, const QString &field, qint64 fallback);
// A timestamp in milliseconds (rounded half away from zero) or a number taken as
// milliseconds. A field with no value while the snapshot has pending writes
// reads as now (`now`, or the device clock when not given). Else the fallback.
qint64 millis(const DocumentSnapshot &doc, const QString &field, qint64 fallback, const NowFunction &now = {});
// A timestamp or a number as by millis(); none otherwise (no pending-writes rule).
std::optional<qint64> millisOrNull(const DocumentSnapshot &doc, const QString &field);
// The text elements of an array, in order; the empty list for anything else.
QList<QString> stringList(const DocumentSnapshot &doc, const QString &field);
// The entries of a map whose value is a number of 1 or more; the empty map otherwise.
QMap<QString, qint64> intMap(const DocumentSnapshot &doc, const QString &field);

// Mappers: none when the document does not exist.
std::optional<Group> toGroup(const DocumentSnapshot &doc, const NowFunction &now = {});
std::optional<Member> toMember(const DocumentSnapshot &doc, const NowFunction &now = {});
std::optional<GroupPreview> toGroupPreview(const DocumentSnapshot &doc, bool alreadyMember);
// Also none without a usable "imageUrl".
std::optional<Photo> toPhoto(const DocumentSnapshot &doc, const QString &groupId, const NowFunction &now = {});

// Conversions the readers use, for code that reads values itself.
std::optional<qint64> numberToInteger(const docdb::Value &value);
qint64 timestampToMillis(const docdb::Timestamp &t);

} // namespace brelic::DocumentReaders
