/*
 * Turns the list of upload rows into a JSON array and back. encode writes the text by hand in a
 * fixed member order, while decode lets Qt parse it and has decodeRow check each element. Both are
 * all or nothing: one value that cannot be written, or one bad row, gives none instead of a
 * shorter list. Member names and number forms must agree on both sides, so a change to one needs
 * its match in the other.
 */
#include "Data/Upload/Queue/UploadQueueFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>

namespace brelic::uploadqueuefile {

namespace {

// Escaping byte by byte works because every byte of a multi-byte UTF-8 sequence is 0x80 or higher
// and cannot be mistaken for a quote, backslash or control character.
void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        // Where char is signed, those high bytes would be negative and pass the test for control
        // characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// The caller sets first to true for each row, and the first call clears it, so optional members
// can be left out without a stray comma. The name is written unescaped and must need no escaping.
void appendMember(QByteArray &out, const char *name, bool &first)
{
    if (!first)
        out += ',';
    first = false;
    out += '"';
    out += name;
    out += "\":";
}

// Written without fraction or exponent, so that requiredInteger gets all 64 bits back.
void appendInteger(QByteArray &out, qint64 value)
{
    out += QByteArray::number(value);
}

bool appendFloat(QByteArray &out, float value)
{
    // JSON has no form for NaN or infinity; the false result makes encode give up.
    if (!std::isfinite(value))
        return false;
    // Shortest text that reads back as the same float (0.15f is "0.15").
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc())
        return false;
    // to_chars writes no terminating zero, so the length comes from its end pointer.
    out.append(buf, end - buf);
    return true;
}

// An empty string passes; a missing member or another type does not.
std::optional<QString> requiredString(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// Absent or null is none; any other non-string spoils the row.
bool optionalString(const QJsonObject &o, const QString &key, std::optional<QString> &out)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

std::optional<qint64> requiredInteger(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    // Qt keeps whole numbers as 64-bit integers, and the variant shows that. Going through double
    // would round large ones: 9007199254740993 would come back as 9007199254740992.
    const QVariant var = v.toVariant();
    if (var.typeId() == QMetaType::LongLong)
        return var.toLongLong();
    // Written as a float ("1000.0" or "1e3"): accepted only when whole and in range.
    const double d = v.toDouble();
    // The bounds differ on purpose: -2^63 fits qint64 but 2^63 does not, and casting it would be
    // undefined. A value such as 1000.5 is refused, not rounded.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<UploadRow> decodeRow(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    UploadRow row;

    const auto id = requiredString(o, QStringLiteral("id"));
    const auto groupId = requiredString(o, QStringLiteral("groupId"));
    const auto ownerUid = requiredString(o, QStringLiteral("ownerUid"));
    const auto localUri = requiredString(o, QStringLiteral("localUri"));
    const auto capturedAt = requiredInteger(o, QStringLiteral("capturedAt"));
    const auto createdAt = requiredInteger(o, QStringLiteral("createdAt"));
    const auto stateText = requiredString(o, QStringLiteral("state"));
    const auto attemptCount = requiredInteger(o, QStringLiteral("attemptCount"));
    const QJsonValue progress = o.value(QStringLiteral("progress"));
    // All of these must be present with the right type. Only caption, errorMessage and
    // remotePhotoId may be missing, and members with other names are ignored.
    if (!id || !groupId || !ownerUid || !localUri || !capturedAt || !createdAt || !stateText || !attemptCount
        || !progress.isDouble())
        return std::nullopt;
    // A state text that fromStored does not know spoils the row, so no default state is made up
    // for it.
    const auto state = fromStored<UploadState>(*stateText);
    if (!state)
        return std::nullopt;
    if (!optionalString(o, QStringLiteral("caption"), row.caption)
        || !optionalString(o, QStringLiteral("errorMessage"), row.errorMessage)
        || !optionalString(o, QStringLiteral("remotePhotoId"), row.remotePhotoId))
        return std::nullopt;

    row.id = *id;
    row.groupId = *groupId;
    row.ownerUid = *ownerUid;
    row.localUri = *localUri;
    row.capturedAt = *capturedAt;
    row.createdAt = *createdAt;
    row.state = *state;
    // Narrowing undoes the short form: 0.15f was written as "0.15", is read as the double 0.15 and
    // becomes 0.15f again.
    row.progress = static_cast<float>(progress.toDouble());
    row.attemptCount = *attemptCount;
    return row;
}

} // namespace

std::optional<QByteArray> encode(const QList<UploadRow> &rows)
{
    QByteArray out;
    // Only an estimate to save reallocations; longer rows still fit because the array grows.
    out.reserve(64 + rows.size() * 320);
    out += '[';
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const UploadRow &r = rows.at(i);
        if (i > 0)
            out += ',';
        out += '{';
        bool first = true;
        appendMember(out, "id", first);
        appendString(out, r.id);
        appendMember(out, "groupId", first);
        appendString(out, r.groupId);
        appendMember(out, "ownerUid", first);
        appendString(out, r.ownerUid);
        appendMember(out, "localUri", first);
        appendString(out, r.localUri);
        // An optional without a value is left out, not written as null; optionalString reads the
        // gap as none.
        if (r.caption) {
            appendMember(out, "caption", first);
            appendString(out, *r.caption);
        }
        appendMember(out, "capturedAt", first);
        appendInteger(out, r.capturedAt);
        appendMember(out, "createdAt", first);
        appendInteger(out, r.createdAt);
        appendMember(out, "state", first);
        appendString(out, toStored(r.state));
        appendMember(out, "progress", first);
        // One progress value that is not finite drops the whole text, so the caller never gets
        // half an array.
        if (!appendFloat(out, r.progress))
            return std::nullopt;
        appendMember(out, "attemptCount", first);
        appendInteger(out, r.attemptCount);
        if (r.errorMessage) {
            appendMember(out, "errorMessage", first);
            appendString(out, *r.errorMessage);
        }
        if (r.remotePhotoId) {
            appendMember(out, "remotePhotoId", first);
            appendString(out, *r.remotePhotoId);
        }
        out += '}';
    }
    // An empty list comes out as "[]".
    out += ']';
    return out;
}

std::optional<QList<UploadRow>> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Empty bytes are a parse error and give none, while "[]" gives an empty list, so the caller
    // can tell damage from an empty queue.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray array = doc.array();
    QList<UploadRow> rows;
    rows.reserve(array.size());
    for (const QJsonValue &value : array) {
        auto row = decodeRow(value);
        // The rows read so far are dropped too; otherwise a partial list could pass for the whole
        // queue.
        if (!row)
            return std::nullopt;
        rows.append(std::move(*row));
    }
    return rows;
}

} // namespace brelic::uploadqueuefile
