#pragma once

// The request headers this store reads values from, parsed strictly.

#include <QtGlobal>

#include <optional>
#include <string>

namespace brelic::objectstore {

// A Content-Length value: digits only, and few enough of them to fit.
std::optional<qint64> parseLength(const std::string &text);

// The single byte range a Range header asks for. Anything this store does
// not serve as one part (other units, several ranges, bad syntax) is
// ignored, and the whole object is sent. The unit is case-insensitive; an
// end past the object is cut to its last byte.
struct RangeRequest {
    enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
    qint64 first = 0;
    qint64 last = 0;
};

// The range `header` asks for of an object of `size` bytes.
RangeRequest parseRange(std::string header, qint64 size);

} // namespace brelic::objectstore
