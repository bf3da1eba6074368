#pragma once

#include "Core/AppError.h"
#include "Core/Result.h"
#include "Domain/NotificationPrefs.h"
#include "Domain/User.h"
#include "Core/Reactive/Cancellable.h"
#include "Core/Reactive/Subjects.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace brelic {
struct Services;
class AuthRepository;
class UserRepository;
} // namespace brelic

namespace brelic::ui {

// What the profile tab shows: the signed-in person's document and switches.
struct ProfileUiState {
    Q_GADGET
    QML_VALUE_TYPE(profileUiState)
    Q_PROPERTY(bool hasUser READ hasUser)
    Q_PROPERTY(QString uid READ uid)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString email READ email)
    Q_PROPERTY(QString photoUrl READ photoUrl)
    Q_PROPERTY(QString photoLinkText READ photoLinkText)
    Q_PROPERTY(bool isGuest READ isGuest)
    Q_PROPERTY(QString memberSinceText READ memberSinceText)
    Q_PROPERTY(bool newPhotos READ newPhotos)
    Q_PROPERTY(bool reactions READ reactions)
    Q_PROPERTY(bool memberJoined READ memberJoined)
    Q_PROPERTY(bool isSaving READ getIsSaving)
    Q_PROPERTY(bool hasError READ hasError)
    Q_PROPERTY(QString errorMessage READ errorMessage)
    Q_PROPERTY(bool signedOut READ getSignedOut)

public:
    std::optional<User> user;
    NotificationPrefs prefs;
    bool isSaving = false;
    std::optional<AppError> error;
    bool signedOut = false;

    bool operator==(const ProfileUiState &) const = default;

    bool hasUser() const { return user.has_value(); }
    QString uid() const { return user ? user->uid : QString(); }
    QString name() const { return user ? user->name : QString(); }
    QString email() const { return user ? user->email : QString(); }
    QString photoUrl() const { return user ? user->photoUrl.value_or(QString()) : QString(); }
    QString photoLinkText() const;
    bool isGuest() const { return user && user->isAnonymous; }
    // "On Brelic since …", or empty when the document has no creation time.
    QString memberSinceText() const;
    bool newPhotos() const { return prefs.newPhotos; }
    bool reactions() const { return prefs.reactions; }
    bool memberJoined() const { return prefs.memberJoined; }
    bool getIsSaving() const { return isSaving; }
    bool hasError() const { return error.has_value(); }
    QString errorMessage() const;
    bool getSignedOut() const { return signedOut; }
};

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
    bool busy() const { return m_saving.value(); }
    QCoro::Task<> run(std::function<QCoro::Task<Result<void>>()> operation);
    QCoro::Task<> runSignOut();
    QCoro::Task<> runDeletion();
    QCoro::Task<> stageAndUpload(QList<QUrl> items);

    AuthRepository &m_auth;
    UserRepository &m_users;
    QString m_capturesDir;
    Stager m_stager;
    ProfileUiState m_state;
    rx::CurrentValueSubject<bool> m_saving{false};
    rx::CurrentValueSubject<std::optional<AppError>> m_errors{std::nullopt};
    rx::CurrentValueSubject<bool> m_signedOut{false};
    rx::Cancellable m_subscription;
};

// The name being typed in the name dialog.
class NameDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    explicit NameDraft(QObject *parent = nullptr) : QObject(parent) {}
    QString name() const { return m_name; }
    void setName(const QString &name);
    // Something besides spaces and tabs.
    bool canSave() const;

signals:
    void changed();

private:
    QString m_name;
};

// What the guest types to keep the account.
class GuestDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)

public:
    static constexpr qsizetype kMinPasswordLength = 6;

    explicit GuestDraft(QObject *parent = nullptr) : QObject(parent) {}
    QString name() const { return m_name; }
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    void setName(const QString &value);
    void setEmail(const QString &value);
    void setPassword(const QString &value);
    // A name, an "@" and six user-perceived characters of password; the
    // repository checks the rest.
    bool canSubmit() const;

signals:
    void changed();

private:
    QString m_name;
    QString m_email;
    QString m_password;
};

} // namespace brelic::ui
