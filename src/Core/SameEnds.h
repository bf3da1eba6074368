#pragma once

// How many items two lists share at their start and, after that, at their end:
// what lies between is all that changed from `before` to `after`.
#include <QtGlobal>

namespace brelic {

struct SameEnds {
    qsizetype head = 0;
    qsizetype tail = 0;
};

template <typename Before, typename After, typename Same>
SameEnds sameEnds(const Before &before, const After &after, Same same)
{
    const qsizetype oldCount = before.size();
    const qsizetype newCount = after.size();
    SameEnds ends;
    while (ends.head < oldCount && ends.head < newCount && same(before.at(ends.head), after.at(ends.head)))
        ++ends.head;
    while (ends.tail < oldCount - ends.head && ends.tail < newCount - ends.head
           && same(before.at(oldCount - 1 - ends.tail), after.at(newCount - 1 - ends.tail)))
        ++ends.tail;
    return ends;
}

} // namespace brelic
