#pragma once

#include "Domain/Group.h"
#include "Domain/PendingUpload.h"
#include "Domain/User.h"
#include "Core/Reactive/Cancellable.h"
#include "UI/Screens/Common/KeyedListModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic {
struct Services;
class UploadQueueRepository;
} // namespace brelic

namespace brelic::ui {

// Who is signed in, their rolls and what their uploads are doing.
struct HomeUiState {
    Q_GADGET
    QML_VALUE_TYPE(homeUiState)
    Q_PROPERTY(bool hasUser READ hasUser)
    Q_PROPERTY(QString userName READ userName)
    Q_PROPERTY(QString userPhotoUrl READ userPhotoUrl)
    Q_PROPERTY(int rollCount READ rollCount)
    Q_PROPERTY(int pendingCount MEMBER pendingCount)
    Q_PROPERTY(int failedCount MEMBER failedCount)
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(bool showsList READ showsList)

public:
    std::optional<User> user;
    QList<Group> groups;
    int pendingCount = 0;
    int failedCount = 0;
    bool isLoading = true;

    bool hasUser() const { return user.has_value(); }
    QString userName() const { return user ? user->name : QString(); }
    QString userPhotoUrl() const { return user ? user->photoUrl.value_or(QString()) : QString(); }
    int rollCount() const { return static_cast<int>(groups.size()); }
    bool showsList() const;

    // The state for one set of latest values.
    static HomeUiState from(std::optional<User> user, QList<Group> groups, const QList<PendingUpload> &pending);

    bool operator==(const HomeUiState &) const = default;
};

// The user's rolls as cards, keyed by roll id.
class RollListModel : public KeyedListModel<Group> {
    Q_OBJECT
    QML_ELEMENT
    // Counts deliveries: cards bind their relative times to it, so every new
    // list recomputes them as a redraw of the whole list would.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum Role {
        RollIdRole = Qt::UserRole + 1,
        NameRole,
        CoverPhotoUrlRole,
        MemberCountRole,
        PhotoCountRole,
        LastActivityAtRole,
        RecentMemberPhotosRole,
    };

    explicit RollListModel(QObject *parent = nullptr);
    // Shows rolls given as maps keyed by the role names (previews, pictures).
    Q_INVOKABLE void show(const QVariantList &rolls);
    // Applies a delivered list and counts it.
    void deliver(const QList<Group> &groups);
    int revision() const { return m_revision; }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void revisionChanged();

private:
    int m_revision = 0;
};

class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brelic::ui::HomeUiState state READ state NOTIFY stateChanged)
    Q_PROPERTY(brelic::ui::RollListModel *rolls READ rolls CONSTANT)

public:
    // Over the services registered at start.
    explicit HomeViewModel(QObject *parent = nullptr);
    explicit HomeViewModel(const Services &services, QObject *parent = nullptr);
    ~HomeViewModel() override;

    const HomeUiState &state() const { return m_state; }
    RollListModel *rolls() const { return m_rolls; }

    // Puts every failed upload of the user back into the queue. The counts
    // follow through the queue's own stream; a failed retry shows nothing.
    Q_INVOKABLE void retryFailedUploads();

signals:
    void stateChanged();

private:
    void assign(HomeUiState state);
    QCoro::Task<void> retry();

    UploadQueueRepository &m_uploadQueue;
    HomeUiState m_state;
    RollListModel *m_rolls;
    rx::Cancellable m_subscription;
};

} // namespace brelic::ui
