/*
 * Derives the join screen's texts and its one gate from the raw fields that JoinGroupViewModel
 * fills. Nothing is stored: each call reads the current preview, error or code, so the results
 * follow the fields without any update step.
 */
#include "UI/Screens/Rolls/JoinGroupUiState.h"

#include "Core/InviteCodes.h"
#include "Core/Text.h"
#include "UI/Screens/Common/CommandStatus.h"

namespace brelic::ui {

namespace {

QString counted(qint64 count, const QString &noun)
{
    // English plural by a bare "s": 1 gives "1 member", 0 gives "0 members". A noun with an
    // irregular plural would not fit.
    return QStringLiteral("%1 %2%3").arg(count).arg(noun, count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString JoinGroupUiState::previewDescription() const
{
    // Empty both without a preview and for a roll that has no description.
    return preview ? preview->description.value_or(QString()) : QString();
}

QString JoinGroupUiState::previewCoverUrl() const
{
    return preview ? preview->coverPhotoUrl.value_or(QString()) : QString();
}

QString JoinGroupUiState::previewCounts() const
{
    if (!preview)
        return {};
    return counted(preview->memberCount, QStringLiteral("member")) + QStringLiteral(" · ")
           + counted(preview->photoCount, QStringLiteral("photo"));
}

QString JoinGroupUiState::primaryLabel() const
{
    return alreadyMember() ? QStringLiteral("Open roll") : QStringLiteral("Join roll");
}

QString JoinGroupUiState::codeErrorMessage() const
{
    // The same error field feeds both messages; only the fallback differs, so the place that shows
    // it picks the getter.
    return CommandStatus::text(error, QStringLiteral("That code didn't work"));
}

QString JoinGroupUiState::previewErrorMessage() const
{
    return CommandStatus::text(error, QStringLiteral("Couldn't join"));
}

bool JoinGroupUiState::canFind() const
{
    // Five characters are too few, six are enough. JoinGroupViewModel::lookUp itself refuses only
    // an empty code, so the minimum holds only where canFind is asked.
    return !isLookingUp && !isJoining && text::graphemeLength(code) >= kMinFindCode;
}

} // namespace brelic::ui
