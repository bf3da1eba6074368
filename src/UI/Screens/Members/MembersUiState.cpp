#include "UI/Screens/Members/MembersUiState.h"

#include "UI/Screens/Common/CommandStatus.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace brelic::ui {

QString MembersUiState::errorMessage() const
{
    return CommandStatus::text(error, QStringLiteral("Something went wrong"));
}

QList<Member> MembersUiState::ordered(QList<Member> members)
{
    // Indexes are sorted, not rows: GCC 12 warns falsely when std::stable_sort
    // moves rows with optional fields.
    QList<qsizetype> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&members](qsizetype a, qsizetype b) {
        return members.at(a).photoCount > members.at(b).photoCount;
    });
    QList<Member> sorted;
    sorted.reserve(members.size());
    for (qsizetype i : std::as_const(order))
        sorted.append(members.at(i));
    return sorted;
}

} // namespace brelic::ui
