#include "UI/Screens/Members/MembersViewModel.h"

#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Services.h"
#include "Core/Reactive/Combine.h"

#include <QPointer>

#include <algorithm>

namespace brelic::ui {

QString MembersUiState::errorMessage() const
{
    return error ? error->message().value_or(QStringLiteral("Something went wrong")) : QString();
}

QList<Member> MembersUiState::ordered(QList<Member> members)
{
    std::stable_sort(members.begin(), members.end(),
                     [](const Member &a, const Member &b) { return a.photoCount > b.photoCount; });
    return members;
}

// ---- the list ---------------------------------------------------------------

MemberListModel::MemberListModel(QObject *parent) : QAbstractListModel(parent) {}

int MemberListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Member &m = m_rows.at(index.row());
    const bool isMe = m_myUid && *m_myUid == m.uid;
    switch (role) {
    case UidRole:
        return m.uid;
    case Qt::DisplayRole:
    case NameRole:
        return m.name;
    case DisplayNameRole:
        return isMe ? m.name + QStringLiteral(" (you)") : m.name;
    case PhotoUrlRole:
        return m.photoUrl.value_or(QString());
    case IsAdminRole:
        return m.role == MemberRole::admin;
    case PhotoCountTextRole:
        return QStringLiteral("%1 %2").arg(m.photoCount).arg(m.photoCount == 1 ? QStringLiteral("photo")
                                                                               : QStringLiteral("photos"));
    case IsMeRole:
        return isMe;
    case CanManageRole:
        return m_isAdmin && !isMe;
    default:
        return {};
    }
}

QHash<int, QByteArray> MemberListModel::roleNames() const
{
    return {
        {UidRole, "uid"},
        {NameRole, "name"},
        {DisplayNameRole, "displayName"},
        {PhotoUrlRole, "photoUrl"},
        {IsAdminRole, "isAdmin"},
        {PhotoCountTextRole, "photoCountText"},
        {IsMeRole, "isMe"},
        {CanManageRole, "canManage"},
    };
}

void MemberListModel::update(const QList<Member> &members, const std::optional<QString> &myUid, bool isAdmin)
{
    QSet<QString> wanted;
    for (const Member &m : members)
        wanted.insert(m.uid);

    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (!wanted.contains(m_rows.at(i).uid)) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }

    for (qsizetype i = 0; i < members.size(); ++i) {
        const Member &next = members.at(i);
        if (i < m_rows.size() && m_rows.at(i).uid == next.uid) {
            if (!(m_rows.at(i) == next)) {
                m_rows[i] = next;
                emit dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        qsizetype from = -1;
        for (qsizetype j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows.at(j).uid == next.uid) {
                from = j;
                break;
            }
        }
        if (from >= 0) {
            beginMoveRows({}, int(from), int(from), {}, int(i));
            m_rows.move(from, i);
            endMoveRows();
            if (!(m_rows.at(i) == next)) {
                m_rows[i] = next;
                emit dataChanged(index(int(i)), index(int(i)));
            }
        } else {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, next);
            endInsertRows();
        }
    }

    if (myUid != m_myUid || isAdmin != m_isAdmin) {
        m_myUid = myUid;
        m_isAdmin = isAdmin;
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {DisplayNameRole, IsMeRole, CanManageRole});
    }
}

// ---- the view model -------------------------------------------------------------

MembersViewModel::MembersViewModel(QObject *parent) : MembersViewModel(Services::instance(), parent) {}

MembersViewModel::MembersViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_groups(*services.groups), m_auth(*services.auth)
{
}

MembersViewModel::~MembersViewModel()
{
    // Before the model goes: nothing queued for this object runs after it.
    m_subscription.cancel();
}

void MembersViewModel::setGroupId(const QString &groupId)
{
    // One roll per view model: the screen makes a new one for another roll.
    if (!m_subscription.isEmpty() || groupId.isEmpty())
        return;
    m_groupId = groupId;
    emit groupIdChanged();
    start();
}

void MembersViewModel::start()
{
    AuthRepository *auth = &m_auth;
    // Mapped where the value arrived; only the finished state moves.
    auto roll = rx::combineLatest(
        m_groups.observeGroup(m_groupId), m_groups.observeMembers(m_groupId), m_groups.observeMembership(m_groupId),
        [auth](std::optional<Group> group, QList<Member> members, std::optional<Member> own) {
            MembersUiState state;
            state.group = std::move(group);
            state.members = MembersUiState::ordered(std::move(members));
            state.myUid = auth->currentUid();
            state.isAdmin = own && own->role == MemberRole::admin;
            state.isLoading = false;
            return state;
        });
    auto states = rx::combineLatest(roll, m_errors.stream(), [](MembersUiState state, std::optional<AppError> error) {
        state.error = std::move(error);
        return state;
    });
    m_subscription = states.receiveOn(this).subscribe([this](MembersUiState state) { assign(std::move(state)); });
}

void MembersViewModel::assign(MembersUiState next)
{
    m_model.update(next.members, next.myUid, next.isAdmin);
    m_state = std::move(next);
    emit stateChanged();
}

void MembersViewModel::removeMember(const QString &uid)
{
    if (m_groupId.isEmpty() || m_removing.contains(uid))
        return;
    runRemoval(uid);
}

QCoro::Task<> MembersViewModel::runRemoval(QString uid)
{
    QPointer<MembersViewModel> self(this);
    m_removing.insert(uid);
    Result<void> result = co_await m_groups.removeMember(m_groupId, uid);
    if (!self)
        co_return;
    m_removing.remove(uid);
    if (!result)
        m_errors.send(result.error());
}

void MembersViewModel::dismissError()
{
    m_errors.send(std::nullopt);
}

} // namespace brelic::ui
