#pragma once

#include "Core/AppError.h"
#include "Core/Result.h"
#include "Domain/Group.h"
#include "Core/Reactive/Cancellable.h"
#include "Core/Reactive/Subjects.h"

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
    std::optional<Group> group;
    bool isAdmin = false;
    bool isSaving = false;
    std::optional<AppError> error;
    bool finished = false;

    bool operator==(const GroupSettingsUiState &) const = default;

    bool hasGroup() const { return group.has_value(); }
    QString groupName() const { return group ? group->name : QString(); }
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
    rx::CurrentValueSubject<bool> m_saving{false};
    rx::CurrentValueSubject<std::optional<AppError>> m_errors{std::nullopt};
    rx::CurrentValueSubject<bool> m_finished{false};
    QList<Pending> m_pending;
    rx::Cancellable m_subscription;
};

// The name and description being typed in the edit dialog.
class GroupDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    explicit GroupDraft(QObject *parent = nullptr) : QObject(parent) {}
    QString name() const { return m_name; }
    QString description() const { return m_description; }
    void setName(const QString &name);
    void setDescription(const QString &description);
    bool canSave() const;

signals:
    void changed();

private:
    QString m_name;
    QString m_description;
};

} // namespace brelic::ui
