/*
 * Holds one snapshot of the members screen as a value that QML reads through its properties. The
 * properties have no change signal of their own, so a new snapshot has to replace the whole value.
 * Accessors turn an absent group or uid into an empty string or false, so QML meets no optionals.
 */
#pragma once

#include "Core/AppError.h"
#include "Domain/Group.h"
#include "Domain/Member.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic::ui {

// What the members screen shows of one roll.
struct MembersUiState {
    Q_GADGET
    QML_VALUE_TYPE(membersUiState)
    Q_PROPERTY(bool hasGroup READ hasGroup)
    Q_PROPERTY(QString groupName READ groupName)
    Q_PROPERTY(bool showsInvite READ showsInvite)
    Q_PROPERTY(QString inviteCode READ inviteCode)
    Q_PROPERTY(QString myUid READ myUidText)
    Q_PROPERTY(bool isAdmin READ getIsAdmin)
    Q_PROPERTY(bool hasError READ hasError)
    Q_PROPERTY(QString errorMessage READ errorMessage)
    Q_PROPERTY(bool isLoading READ getIsLoading)

public:
    std::optional<Group> group;
    QList<Member> members;
    std::optional<QString> myUid;
    bool isAdmin = false;
    std::optional<AppError> error;
    // Starts true, so a default snapshot reads as still loading rather than as a roll without
    // members.
    bool isLoading = true;

    bool operator==(const MembersUiState &) const = default;

    bool hasGroup() const { return group.has_value(); }
    QString groupName() const { return group ? group->name : QString(); }
    // The invite block shows while the roll's invite can be used.
    bool showsInvite() const { return group && group->isInviteActive(); }
    QString inviteCode() const { return group ? group->inviteCode : QString(); }
    QString myUidText() const { return myUid.value_or(QString()); }
    // The get prefix is needed since the field already takes the plain name.
    bool getIsAdmin() const { return isAdmin; }
    bool hasError() const { return error.has_value(); }
    QString errorMessage() const;
    bool getIsLoading() const { return isLoading; }

    // Most photos first; equal counts keep the stream's (join) order.
    static QList<Member> ordered(QList<Member> members);
};

} // namespace brelic::ui
