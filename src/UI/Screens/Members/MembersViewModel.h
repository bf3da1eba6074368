#pragma once

#include "Core/AppError.h"
#include "Domain/Group.h"
#include "Domain/Member.h"
#include "Core/Reactive/Cancellable.h"
#include "Core/Reactive/Subjects.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic {
struct Services;
class AuthRepository;
class GroupRepository;
} // namespace brelic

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
    bool isLoading = true;

    bool operator==(const MembersUiState &) const = default;

    bool hasGroup() const { return group.has_value(); }
    QString groupName() const { return group ? group->name : QString(); }
    // The invite block shows while the roll's invite can be used.
    bool showsInvite() const { return group && group->isInviteActive(); }
    QString inviteCode() const { return group ? group->inviteCode : QString(); }
    QString myUidText() const { return myUid.value_or(QString()); }
    bool getIsAdmin() const { return isAdmin; }
    bool hasError() const { return error.has_value(); }
    QString errorMessage() const;
    bool getIsLoading() const { return isLoading; }

    // Most photos first; equal counts keep the stream's (join) order.
    static QList<Member> ordered(QList<Member> members);
};

// The rows of the members list, keyed by uid and changed in place.
class MemberListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        UidRole = Qt::UserRole + 1,
        NameRole,
        // The name, with " (you)" on the person's own row.
        DisplayNameRole,
        PhotoUrlRole,
        IsAdminRole,
        PhotoCountTextRole,
        IsMeRole,
        CanManageRole,
    };

    explicit MemberListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Moves, inserts, removes and changes rows until they match.
    void update(const QList<Member> &members, const std::optional<QString> &myUid, bool isAdmin);
    const QList<Member> &members() const { return m_rows; }

private:
    QList<Member> m_rows;
    std::optional<QString> m_myUid;
    bool m_isAdmin = false;
};

// The members of one roll, live, and the removal of a member.
class MembersViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(brelic::ui::MembersUiState state READ state NOTIFY stateChanged)
    Q_PROPERTY(brelic::ui::MemberListModel *members READ members CONSTANT)

public:
    // Over the services registered at start, or the given ones. Set groupId
    // once; the streams start then.
    explicit MembersViewModel(QObject *parent = nullptr);
    explicit MembersViewModel(const Services &services, QObject *parent = nullptr);
    ~MembersViewModel() override;

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &groupId);
    const MembersUiState &state() const { return m_state; }
    MemberListModel *members() { return &m_model; }

    // A removal already running for that person is not sent again.
    Q_INVOKABLE void removeMember(const QString &uid);
    Q_INVOKABLE void dismissError();

signals:
    void groupIdChanged();
    void stateChanged();

private:
    void start();
    void assign(MembersUiState next);
    QCoro::Task<> runRemoval(QString uid);

    GroupRepository &m_groups;
    AuthRepository &m_auth;
    QString m_groupId;
    MembersUiState m_state;
    MemberListModel m_model;
    rx::CurrentValueSubject<std::optional<AppError>> m_errors{std::nullopt};
    QSet<QString> m_removing;
    rx::Cancellable m_subscription;
};

} // namespace brelic::ui
