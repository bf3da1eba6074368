#include "UI/Screens/Home/HomeViewModel.h"

#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/UploadQueueRepository.h"
#include "Domain/Repositories/UserRepository.h"
#include "Domain/Services.h"
#include "Core/Reactive/Combine.h"
#include "UI/Screens/Home/HomeFormat.h"

#include <algorithm>

namespace brelic::ui {

bool HomeUiState::showsList() const
{
    return homeFormat::showsList(isLoading, groups.size());
}

HomeUiState HomeUiState::from(std::optional<User> user, QList<Group> groups, const QList<PendingUpload> &pending)
{
    HomeUiState state;
    state.user = std::move(user);
    state.groups = std::move(groups);
    state.failedCount = static_cast<int>(std::count_if(pending.cbegin(), pending.cend(), [](const PendingUpload &p) {
        return p.state == UploadState::failed;
    }));
    state.pendingCount = static_cast<int>(pending.size()) - state.failedCount;
    state.isLoading = false;
    return state;
}

RollListModel::RollListModel(QObject *parent)
    : KeyedListModel<Group>([](const Group &g) { return g.id; }, parent)
{
}

void RollListModel::show(const QVariantList &rolls)
{
    QList<Group> groups;
    for (const QVariant &v : rolls) {
        const QVariantMap m = v.toMap();
        Group g;
        g.id = m.value(QStringLiteral("rollId")).toString();
        g.name = m.value(QStringLiteral("name")).toString();
        if (m.contains(QStringLiteral("coverPhotoUrl")))
            g.coverPhotoUrl = m.value(QStringLiteral("coverPhotoUrl")).toString();
        g.memberCount = m.value(QStringLiteral("memberCount")).toLongLong();
        g.photoCount = m.value(QStringLiteral("photoCount")).toLongLong();
        g.lastActivityAt = m.value(QStringLiteral("lastActivityAt")).toLongLong();
        g.recentMemberPhotos = m.value(QStringLiteral("recentMemberPhotos")).toStringList();
        groups.append(g);
    }
    deliver(groups);
}

void RollListModel::deliver(const QList<Group> &groups)
{
    apply(groups);
    ++m_revision;
    emit revisionChanged();
}

QVariant RollListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Group &g = at(index.row());
    switch (role) {
    case RollIdRole:
        return g.id;
    case Qt::DisplayRole:
    case NameRole:
        return g.name;
    case CoverPhotoUrlRole:
        return g.coverPhotoUrl.value_or(QString());
    case MemberCountRole:
        return g.memberCount;
    case PhotoCountRole:
        return g.photoCount;
    case LastActivityAtRole:
        return g.lastActivityAt;
    case RecentMemberPhotosRole:
        return QStringList(g.recentMemberPhotos);
    default:
        return {};
    }
}

QHash<int, QByteArray> RollListModel::roleNames() const
{
    return {{RollIdRole, "rollId"},
            {NameRole, "name"},
            {CoverPhotoUrlRole, "coverPhotoUrl"},
            {MemberCountRole, "memberCount"},
            {PhotoCountRole, "photoCount"},
            {LastActivityAtRole, "lastActivityAt"},
            {RecentMemberPhotosRole, "recentMemberPhotos"}};
}

HomeViewModel::HomeViewModel(QObject *parent) : HomeViewModel(Services::instance(), parent) {}

HomeViewModel::HomeViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_uploadQueue(*services.uploadQueue), m_rolls(new RollListModel(this))
{
    UserRepository *users = services.users;
    // A new sign-in state drops the previous profile listener.
    auto profile = services.auth->currentUser().switchMap(
        [users](std::optional<User> user) -> rx::Stream<std::optional<User>> {
            if (user)
                return users->observeUser(user->uid);
            return rx::just(std::optional<User>());
        });
    m_subscription = rx::combineLatest(std::move(profile), services.groups->observeMyGroups(),
                                       m_uploadQueue.observePending())
                         .receiveOn(this)
                         .subscribe([this](std::tuple<std::optional<User>, QList<Group>, QList<PendingUpload>> v) {
                             auto &[user, groups, pending] = v;
                             assign(HomeUiState::from(std::move(user), std::move(groups), pending));
                         });
}

HomeViewModel::~HomeViewModel() = default;

void HomeViewModel::assign(HomeUiState state)
{
    // The list model first, so a screen reacting to the state finds the rows in place.
    m_rolls->deliver(state.groups);
    m_state = std::move(state);
    emit stateChanged();
}

void HomeViewModel::retryFailedUploads()
{
    retry();
}

QCoro::Task<void> HomeViewModel::retry()
{
    UploadQueueRepository &queue = m_uploadQueue;
    co_await queue.retryAllFailed();
}

} // namespace brelic::ui
