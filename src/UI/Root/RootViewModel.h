#pragma once

#include "Core/Reactive/Cancellable.h"

#include <QObject>
#include <QString>

#include <optional>

namespace brelic {

class AuthRepository;
struct Services;

// Which of the four top-level states the window shows, and the links opened
// from outside that wait for the signed-in shell. One per process.
class RootViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase WRITE setPhase NOTIFY phaseChanged)
    // Empty while nothing waits; the shell clears a value once it opened it.
    Q_PROPERTY(QString pendingInviteCode READ pendingInviteCodeText WRITE setPendingInviteCodeText
                   NOTIFY pendingInviteCodeChanged)
    Q_PROPERTY(QString pendingGroupId READ pendingGroupIdText WRITE setPendingGroupIdText NOTIFY pendingGroupIdChanged)

public:
    // Named as the rest of the app names them; QML compares by value.
    enum class Phase { loading, onboarding, auth, home };
    Q_ENUM(Phase)

    // Follows the account's current user from now on; the services'
    // repositories must outlive the view model.
    explicit RootViewModel(const Services &services, QObject *parent = nullptr);
    ~RootViewModel() override;

    Phase phase() const { return m_phase; }
    // Every assignment notifies, also of the value already held.
    void setPhase(Phase phase);

    const std::optional<QString> &pendingInviteCode() const { return m_pendingInviteCode; }
    const std::optional<QString> &pendingGroupId() const { return m_pendingGroupId; }
    void setPendingInviteCode(std::optional<QString> code);
    void setPendingGroupId(std::optional<QString> id);

    // A link opened from outside, as its raw text: a roll link
    // ("quor://group/<id>") or anything that names an invite code. Sets at most
    // one pending value; anything else is dropped silently.
    Q_INVOKABLE void handleLink(const QString &link);

    // The introduction's end: on to sign-in.
    Q_INVOKABLE void finishOnboarding();

    // The roll id a roll link names: none when the text is not a roll link,
    // an empty text when it is one without a usable id.
    static std::optional<QString> rollLinkId(const QString &link);

signals:
    void phaseChanged();
    void pendingInviteCodeChanged();
    void pendingGroupIdChanged();

private:
    void userArrived(bool signedIn);
    QString pendingInviteCodeText() const { return m_pendingInviteCode.value_or(QString()); }
    QString pendingGroupIdText() const { return m_pendingGroupId.value_or(QString()); }
    void setPendingInviteCodeText(const QString &code);
    void setPendingGroupIdText(const QString &id);

    AuthRepository &m_auth;
    Phase m_phase = Phase::loading;
    std::optional<QString> m_pendingInviteCode;
    std::optional<QString> m_pendingGroupId;
    rx::Cancellable m_userSubscription;
};

} // namespace brelic
