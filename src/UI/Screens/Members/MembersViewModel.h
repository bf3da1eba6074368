#pragma once

#include "Core/Reactive/Cancellable.h"
#include "UI/Screens/Common/CommandStatus.h"
#include "UI/Screens/Members/MemberListModel.h"
#include "UI/Screens/Members/MembersUiState.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brelic {
struct Services;
class AuthRepository;
class GroupRepository;
} // namespace brelic

namespace brelic::ui {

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
    CommandStatus m_status;
    QSet<QString> m_removing;
    rx::Cancellable m_subscription;
};

} // namespace brelic::ui
