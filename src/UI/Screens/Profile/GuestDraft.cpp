/*
 * Holds the guest's typed fields; setting an equal value emits nothing, and a real change makes
 * QML read canSubmit again.
 */
#include "UI/Screens/Profile/GuestDraft.h"

#include "Core/Text.h"

namespace brelic::ui {

void GuestDraft::setName(const QString &value)
{
    if (value == m_name)
        return;
    m_name = value;
    emit changed();
}

void GuestDraft::setEmail(const QString &value)
{
    if (value == m_email)
        return;
    m_email = value;
    emit changed();
}

void GuestDraft::setPassword(const QString &value)
{
    if (value == m_password)
        return;
    m_password = value;
    emit changed();
}

bool GuestDraft::canSubmit() const
{
    // Counted in graphemes: an emoji made of several code points is one of the six.
    return !text::isBlank(m_name) && m_email.contains(QLatin1Char('@'))
           && text::graphemeLength(m_password) >= kMinPasswordLength;
}

} // namespace brelic::ui
