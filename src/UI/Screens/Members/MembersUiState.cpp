#include "UI/Screens/Members/MembersUiState.h"

#include "UI/Screens/Common/CommandStatus.h"

#include <algorithm>

namespace brelic::ui {

QString MembersUiState::errorMessage() const
{
    return CommandStatus::text(error, QStringLiteral("Something went wrong"));
}

QList<Member> MembersUiState::ordered(QList<Member> members)
{
    std::stable_sort(members.begin(), members.end(),
                     [](const Member &a, const Member &b) { return a.photoCount > b.photoCount; });
    return members;
}

} // namespace brelic::ui
