#pragma once

#include "Backend/DocumentDb/Reference.h"
#include "Backend/DocumentDb/Value.h"

#include <QList>

namespace brelic::docdb {

// One write of a commit. For Update the keys of `data` are dotted field paths
// ("reactionCounts.heart"); for Set and Merge they are plain field names and
// nested maps are merged (Merge) or replace the document (Set).
struct Write {
    enum class Kind { Set, Merge, Update, Delete };
    Kind kind = Kind::Set;
    DocumentReference ref;
    ValueMap data;
};

using WriteList = QList<Write>;

// The hosted database refuses commits of more writes than this.
inline constexpr int kMaxWritesPerCommit = 500;
// And documents larger than this many encoded bytes.
inline constexpr qsizetype kMaxDocumentBytes = 1024 * 1024;

} // namespace brelic::docdb
