/*
 * Holds the typed name; an equal value emits nothing, and a change re-evaluates canSave.
 */
#include "UI/Screens/Profile/NameDraft.h"

#include "Core/Text.h"

namespace brelic::ui {

void NameDraft::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

bool NameDraft::canSave() const
{
    return !text::isBlank(m_name);
}

} // namespace brelic::ui
