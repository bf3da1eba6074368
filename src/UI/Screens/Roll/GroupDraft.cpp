/*
 * Holds the typed roll name and description; an equal value emits nothing. A change of either
 * signals canSave too, though only the name decides it.
 */
#include "UI/Screens/Roll/GroupDraft.h"

#include "UI/Screens/Roll/GroupSettingsTexts.h"

namespace brelic::ui {

void GroupDraft::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

void GroupDraft::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    emit changed();
}

bool GroupDraft::canSave() const
{
    return settingsText::canSaveName(m_name);
}

} // namespace brelic::ui
