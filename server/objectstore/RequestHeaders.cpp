/*
 * Turns the text of length and range headers into numbers, reporting bad input through the result
 * rather than by throwing. A length that is too long is refused, whereas a range position that is
 * too large saturates, because parseRange cuts it to the object's size afterwards.
 */
#include "RequestHeaders.h"

#include <QByteArray>

#include <algorithm>
#include <limits>

namespace brelic::objectstore {

namespace {

std::optional<qint64> parseRangeNumber(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Saturates: a position past any object is as good as infinity.
        value = value > (std::numeric_limits<qint64>::max() - 9) / 10 ? std::numeric_limits<qint64>::max()
                                                                      : value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<qint64> parseLength(const std::string &text)
{
    // Eighteen digits stay below the qint64 maximum of about 9.2e18, so the loop needs no overflow
    // check. Leading zeros count towards the limit.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

RangeRequest parseRange(std::string header, qint64 size)
{
    RangeRequest whole;
    const auto trim = [](std::string &t) {
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
            t.erase(t.begin());
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
            t.pop_back();
    };
    trim(header);
    if (header.size() < 6 || QByteArray::fromStdString(header.substr(0, 6)).toLower() != "bytes=")
        return whole;
    std::string spec = header.substr(6);
    trim(spec);
    const size_t dash = spec.find('-');
    if (spec.find(',') != std::string::npos || dash == std::string::npos)
        return whole;
    const std::string from = spec.substr(0, dash);
    const std::string to = spec.substr(dash + 1);
    RangeRequest range;
    range.kind = RangeRequest::Kind::Part;
    if (from.empty()) {
        const auto suffix = parseRangeNumber(to);
        if (!suffix)
            return whole;
        // Neither "bytes=-0" nor an empty object leaves a byte to name with first and last.
        if (*suffix == 0 || size == 0)
            return {RangeRequest::Kind::Unsatisfiable};
        // With size 1000, "bytes=-200" gives 800 to 999, and "bytes=-5000" is held at 0.
        range.first = std::max<qint64>(0, size - *suffix);
        range.last = size - 1;
        return range;
    }
    const auto first = parseRangeNumber(from);
    const auto last = to.empty() ? std::optional<qint64>(std::numeric_limits<qint64>::max()) : parseRangeNumber(to);
    if (!first || !last || *last < *first)
        return whole;
    // Past this check size is at least 1, so size - 1 is a valid position. With size 1000,
    // "bytes=900-" ends up as 900 to 999.
    if (*first >= size)
        return {RangeRequest::Kind::Unsatisfiable};
    range.first = *first;
    range.last = std::min(*last, size - 1);
    return range;
}

} // namespace brelic::objectstore
