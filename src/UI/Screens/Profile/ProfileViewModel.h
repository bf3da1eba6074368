#pragma once

#include "Core/Reactive/Cancellable.h"
#include "Core/Reactive/Subjects.h"
#include "Core/Result.h"
#include "Domain/NotificationPrefs.h"
#include "UI/Screens/Common/CommandStatus.h"
#include "UI/Screens/Profile/ProfileUiState.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace brelic {
struct Services;
class AuthRepository;
class UserRepository;
} // namespace brelic

namespace brelic::ui {

// The profile tab: name, photo, switches, guest upgrade, sign-out, deletion.
class ProfileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brelic::ui::ProfileUiState state READ state NOTIFY stateChanged)

public:
    using Stager = std::function<QCoro::Task<QStringList>(QList<QUrl> items, QString folder)>;

    explicit ProfileViewModel(QObject *parent = nullptr);
    explicit ProfileViewModel(const Services &services, QObject *parent = nullptr);
    // Tests wrap the real stager.
    void setStager(Stager stager) { m_stager = std::move(stager); }
    ~ProfileViewModel() override;

    const ProfileUiState &state() const { return m_state; }

    // The four commands below are dropped while another one runs.
    Q_INVOKABLE void updateName(const QString &name);
    // `url`: a staged file of ours; it is removed once the upload is over.
    Q_INVOKABLE void updatePhoto(const QUrl &url);
    void updatePrefs(NotificationPrefs prefs);
    // One shown switch ("newPhotos", "reactions", "memberJoined"); the others,
    // the hidden one included, are written back as they are.
    Q_INVOKABLE void setSwitch(const QString &key, bool on);
    Q_INVOKABLE void convertGuestToAccount(const QString &name, const QString &email, const QString &password);
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void deleteAccount();
    Q_INVOKABLE void dismissError();
    // The picker's selection: staged into the captures folder, then uploaded.
    Q_INVOKABLE void onPhotoPicked(const QList<QUrl> &items);

signals:
    void stateChanged();

private:
    void start();
    bool busy() const { return m_status.isBusy(); }
    QCoro::Task<> run(std::function<QCoro::Task<Result<void>>()> operation);
    QCoro::Task<> runSignOut();
    QCoro::Task<> runDeletion();
    QCoro::Task<> stageAndUpload(QList<QUrl> items);

    AuthRepository &m_auth;
    UserRepository &m_users;
    QString m_capturesDir;
    Stager m_stager;
    ProfileUiState m_state;
    CommandStatus m_status;
    rx::CurrentValueSubject<bool> m_signedOut{false};
    rx::Cancellable m_subscription;
};

} // namespace brelic::ui
