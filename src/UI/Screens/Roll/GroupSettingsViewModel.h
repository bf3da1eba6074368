#pragma once

#include "Core/Reactive/Cancellable.h"
#include "Core/Reactive/Subjects.h"
#include "Core/Result.h"
#include "UI/Screens/Common/CommandStatus.h"
#include "UI/Screens/Roll/GroupSettingsUiState.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace brelic {
struct Services;
class GroupRepository;
} // namespace brelic

namespace brelic::ui {

// One roll's settings: follows the roll and the person's own member record,
// and runs the roll's commands one at a time. Shows nothing itself.
class GroupSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(brelic::ui::GroupSettingsUiState state READ state NOTIFY stateChanged)

public:
    using Operation = std::function<QCoro::Task<Result<void>>()>;

    // Over the services registered at start, or the given ones. Set groupId
    // once; the streams start then.
    explicit GroupSettingsViewModel(QObject *parent = nullptr);
    explicit GroupSettingsViewModel(const Services &services, QObject *parent = nullptr);
    ~GroupSettingsViewModel() override;

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &groupId);
    const GroupSettingsUiState &state() const { return m_state; }

    // Each command is dropped while another one is saving. Commands start on
    // the next turn of the event loop, so two asked for in one turn both run;
    // both raise saving and clear the error before either one's outcome lands.
    Q_INVOKABLE void rename(const QString &name);
    Q_INVOKABLE void updateDescription(const QString &description);
    // `url`: a file staged for this; it is removed once the upload is over,
    // whatever the outcome.
    Q_INVOKABLE void updateCover(const QUrl &url);
    // Never expires.
    Q_INVOKABLE void regenerateInvite() { regenerateInvite(std::nullopt); }
    void regenerateInvite(std::optional<qint64> expiresAt);
    Q_INVOKABLE void revokeInvite();
    Q_INVOKABLE void leaveGroup();
    Q_INVOKABLE void deleteGroup();
    Q_INVOKABLE void clearError();
    // The picker's selection: the first item is staged into the captures
    // folder and becomes the cover; an item that cannot be read is dropped.
    Q_INVOKABLE void onCoverPicked(const QList<QUrl> &items);

signals:
    void groupIdChanged();
    void stateChanged();

private:
    void start();
    struct Pending {
        bool finishOnSuccess = false;
        Operation operation;
    };
    void run(bool finishOnSuccess, Operation operation);
    void startPending();
    QCoro::Task<> runTask(bool finishOnSuccess, Operation operation);
    QCoro::Task<> stageCover(QList<QUrl> items);

    GroupRepository &m_groups;
    QString m_capturesDir;
    QString m_groupId;
    GroupSettingsUiState m_state;
    CommandStatus m_status;
    rx::CurrentValueSubject<bool> m_finished{false};
    QList<Pending> m_pending;
    int m_running = 0; // commands of the current turn not yet ended
    rx::Cancellable m_subscription;
};

} // namespace brelic::ui
