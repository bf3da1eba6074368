#pragma once

#include "Domain/PhotoFilter.h"

#include <QString>

#include <optional>

// The text forms of a filter: "all", "fav", "by:<uid>:<percent-encoded name>".
namespace brelic::PhotoFilterCodec {

QString encode(const PhotoFilter &filter);
// Unknown or missing texts give all.
PhotoFilter decode(const std::optional<QString> &text);

// Every character outside letters, marks and numbers as %XX of its UTF-8 bytes;
// the text unchanged when it cannot be UTF-8 (a lone surrogate).
QString percentEncodeName(const QString &name);
// Escapes decoded; the text unchanged when an escape is malformed or the bytes are not UTF-8.
QString percentDecodeName(const QString &name);

} // namespace brelic::PhotoFilterCodec
