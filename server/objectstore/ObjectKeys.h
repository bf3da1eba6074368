#pragma once

#include <QString>

#include <optional>
#include <string>

namespace brelic::objectstore {

// Longest object key accepted, in UTF-8 bytes, and longest single segment
// (a file-name component on disk).
inline constexpr int kMaxKeyBytes = 1024;
inline constexpr int kMaxSegmentBytes = 255;

struct ObjectAddress {
    QString bucket;
    QString key; // segments joined by "/", each checked by isSafeSegment

    bool operator==(const ObjectAddress &) const = default;
};

// A segment that maps to exactly one file name inside its folder.
bool isSafeSegment(const QString &segment);

// Splits a decoded "{bucket}/{key}" into its parts. Empty segments are
// skipped as the client does; anything that could leave the bucket's folder
// or does not name a file (".", "..", backslash, NUL or other control
// characters, bad UTF-8, over-long keys) gives none.
std::optional<ObjectAddress> parseAddress(const std::string &decoded);

// Each segment of the key percent-encoded, joined by "/".
QString encodedKey(const QString &key);

} // namespace brelic::objectstore
