/*
 * Holds the caption while it is typed and keeps edits within the limit. Typed text passes through
 * edit, stored text through load, and captionToSave gives the value to store.
 */
#include "UI/Screens/Viewer/CaptionDraft.h"

#include "Core/Text.h"

namespace brelic::ui {

bool CaptionDraft::edit(const QString &text)
{
    if (text::graphemeLength(text) > kLimit)
        return false;
    // An unchanged text is accepted without a signal.
    if (text != m_text) {
        m_text = text;
        emit textChanged();
    }
    return true;
}

void CaptionDraft::load(const QString &caption)
{
    // Skips the limit check, so a stored caption of 150 characters is kept and remaining gives
    // -10.
    m_text = caption;
    emit textChanged();
}

int CaptionDraft::remaining() const
{
    return kLimit - int(text::graphemeLength(m_text));
}

QString CaptionDraft::remainingText() const
{
    return QString::number(remaining()) + QStringLiteral(" left");
}

QVariant CaptionDraft::captionToSave() const
{
    // Only the saved value is trimmed; spaces at the ends still count towards the limit.
    const QString trimmed = text::trimWhiteSpace(m_text);
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

} // namespace brelic::ui
