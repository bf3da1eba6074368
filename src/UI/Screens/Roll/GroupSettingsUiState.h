/*
 * Carries everything the roll settings show as one value that QML reads through its properties.
 * The view model fills the public fields and replaces the whole value on a change, while the
 * getters turn a missing roll into empty texts, 0 or false so bindings need no checks of their
 * own.
 */
#pragma once

#include "Core/AppError.h"
#include "Domain/Group.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic::ui {

// What the roll settings show: the roll, whether the person runs it, and how
// the last command went.
struct GroupSettingsUiState {
    Q_GADGET
    QML_VALUE_TYPE(groupSettingsUiState)
    Q_PROPERTY(bool hasGroup READ hasGroup)
    Q_PROPERTY(QString groupName READ groupName)
    Q_PROPERTY(QString groupDescription READ groupDescription)
    Q_PROPERTY(qint64 memberCount READ memberCount)
    Q_PROPERTY(QString inviteCode READ inviteCode)
    Q_PROPERTY(bool showsInvite READ showsInvite)
    Q_PROPERTY(bool isAdmin READ getIsAdmin)
    Q_PROPERTY(bool isSaving READ getIsSaving)
    Q_PROPERTY(bool hasError READ hasError)
    Q_PROPERTY(QString errorMessage READ errorMessage)
    Q_PROPERTY(bool finished READ getFinished)
    Q_PROPERTY(QString membersSubtitle READ membersSubtitle)
    Q_PROPERTY(QString deleteTitle READ deleteTitle)
    Q_PROPERTY(QString deleteMessage READ deleteMessage)

public:
    // Empty while there is no roll to show; the getters below test it before reading.
    std::optional<Group> group;
    bool isAdmin = false;
    bool isSaving = false;
    std::optional<AppError> error;
    // Becomes true once a command that ends the screen, leaving or deleting, has succeeded.
    bool finished = false;

    // Compares field by field, so a new field takes part by itself but its type must be
    // comparable.
    bool operator==(const GroupSettingsUiState &) const = default;

    bool hasGroup() const { return group.has_value(); }
    QString groupName() const { return group ? group->name : QString(); }
    // A roll without a description and one with an empty description read the same here.
    QString groupDescription() const { return group ? group->description.value_or(QString()) : QString(); }
    // 0 while there is no roll.
    qint64 memberCount() const { return group ? group->memberCount : 0; }
    QString inviteCode() const { return group ? group->inviteCode : QString(); }
    // The invite can be used now (a code, not expired).
    bool showsInvite() const { return group && group->isInviteActive(); }
    bool getIsAdmin() const { return isAdmin; }
    bool getIsSaving() const { return isSaving; }
    bool hasError() const { return error.has_value(); }
    QString errorMessage() const;
    bool getFinished() const { return finished; }
    QString membersSubtitle() const;
    QString deleteTitle() const;
    QString deleteMessage() const;
};

} // namespace brelic::ui
