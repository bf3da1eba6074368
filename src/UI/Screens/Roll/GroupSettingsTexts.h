#pragma once

#include "Core/AppError.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The texts of the roll settings that follow a rule.
namespace brelic::ui::settingsText {

// "3 in this roll".
QString membersSubtitle(qint64 memberCount);
// Delete "Ski Trip"? (the quotes are straight ones).
QString deleteTitle(const QString &groupName);
// The same words for one member as for many.
QString deleteMessage(qint64 memberCount);
// The error's own sentence, or the screen's fallback when it has none.
QString errorMessage(const std::optional<AppError> &error);
// A roll name counts once it has something besides spaces and tabs.
bool canSaveName(const QString &name);

} // namespace brelic::ui::settingsText

namespace brelic::ui {

class GroupSettingsTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString membersSubtitle(qint64 memberCount) { return settingsText::membersSubtitle(memberCount); }
    Q_INVOKABLE static QString deleteTitle(const QString &groupName) { return settingsText::deleteTitle(groupName); }
    Q_INVOKABLE static QString deleteMessage(qint64 memberCount) { return settingsText::deleteMessage(memberCount); }
};

} // namespace brelic::ui
