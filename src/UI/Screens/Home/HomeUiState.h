/*
 * Holds one snapshot of the home screen as a value QML can read. A default one stands for the time
 * before the first values arrive, and from() makes the loaded ones. The getters derive their
 * answers from the fields at each read.
 */
#pragma once

#include "Domain/Group.h"
#include "Domain/PendingUpload.h"
#include "Domain/User.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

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
    // Not a property: QML reads the count here and the rows from the list model.
    QList<Group> groups;
    int pendingCount = 0;
    int failedCount = 0;
    // Starts true so showsList() holds before any rolls are known; from() clears it.
    bool isLoading = true;

    bool hasUser() const { return user.has_value(); }
    QString userName() const { return user ? user->name : QString(); }
    // A missing user and a user without a photo both read as empty.
    QString userPhotoUrl() const { return user ? user->photoUrl.value_or(QString()) : QString(); }
    int rollCount() const { return static_cast<int>(groups.size()); }
    bool showsList() const;

    // The state for one set of latest values.
    static HomeUiState from(std::optional<User> user, QList<Group> groups, const QList<PendingUpload> &pending);

    bool operator==(const HomeUiState &) const = default;
};

} // namespace brelic::ui
