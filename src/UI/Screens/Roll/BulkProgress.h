#pragma once

namespace brelic::ui {

enum class BulkAction { saving, deleting };

// A running bulk save or delete.
struct BulkProgress {
    BulkAction action = BulkAction::saving;
    int done = 0;
    int total = 0;
    bool operator==(const BulkProgress &) const = default;
};

} // namespace brelic::ui
