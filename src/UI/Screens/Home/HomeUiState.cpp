/*
 * Builds the home state from the latest user, rolls and uploads, and asks the shared text rules
 * whether the list shows.
 */
#include "UI/Screens/Home/HomeUiState.h"

#include "UI/Screens/Home/HomeTexts.h"

#include <algorithm>

namespace brelic::ui {

bool HomeUiState::showsList() const
{
    return homeTexts::showsList(isLoading, groups.size());
}

HomeUiState HomeUiState::from(std::optional<User> user, QList<Group> groups, const QList<PendingUpload> &pending)
{
    HomeUiState state;
    state.user = std::move(user);
    state.groups = std::move(groups);
    state.failedCount = static_cast<int>(std::count_if(
        pending.cbegin(), pending.cend(), [](const PendingUpload &p) { return p.state == UploadState::failed; }));
    // Whatever has not failed counts as pending: five uploads with two failed give 3.
    state.pendingCount = static_cast<int>(pending.size()) - state.failedCount;
    state.isLoading = false;
    return state;
}

} // namespace brelic::ui
