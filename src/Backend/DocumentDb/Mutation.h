#pragma once

#include "Backend/DocumentDb/Write.h"

#include <optional>

namespace brelic::docdb::mutation {

// Throws an invalid-argument PlatformError when the write cannot be applied
// to any document (bad reference, bad field path, a sentinel inside an array).
void validate(const Write &write);

// The document after `write`, given the document before it (nullopt: missing)
// and the commit's one server time. nullopt: the document is gone. An update
// of a missing document throws a not-found PlatformError.
std::optional<ValueMap> apply(const Write &write, const std::optional<ValueMap> &before,
                              const Timestamp &commitTime);

} // namespace brelic::docdb::mutation
