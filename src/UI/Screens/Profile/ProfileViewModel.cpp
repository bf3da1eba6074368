#include "UI/Screens/Profile/ProfileViewModel.h"

#include "Core/Text.h"
#include "Core/TimeFormat.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/UserRepository.h"
#include "Domain/Services.h"
#include "Device/PhotoPicking/PhotoPicking.h"
#include "Core/Reactive/Combine.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>

namespace brelic::ui {

namespace {

// The upload, then the staged file goes whatever the outcome.
QCoro::Task<Result<void>> uploadAndRemove(UserRepository *users, QUrl url)
{
    Result<QString> uploaded = co_await users->updateProfilePhoto(url);
    if (url.isLocalFile())
        QFile::remove(url.toLocalFile());
    if (!uploaded)
        co_return uploaded.error();
    co_return Result<void>::ok();
}

QCoro::Task<Result<void>> linkGuest(AuthRepository *auth, QString name, QString email, QString password)
{
    Result<User> linked = co_await auth->linkAnonymousToEmail(std::move(name), std::move(email), std::move(password));
    if (!linked)
        co_return linked.error();
    co_return Result<void>::ok();
}

} // namespace

QString ProfileUiState::photoLinkText() const
{
    return photoUrl().isEmpty() ? QStringLiteral("Add a photo") : QStringLiteral("Change photo");
}

QString ProfileUiState::memberSinceText() const
{
    if (!user || user->createdAt < 1)
        return {};
    return QStringLiteral("On Brelic since ")
           + TimeFormat::absoluteDate(user->createdAt, QDateTime::currentMSecsSinceEpoch());
}

QString ProfileUiState::errorMessage() const
{
    return error ? error->message().value_or(QStringLiteral("Something went wrong")) : QString();
}

// ---- the view model -------------------------------------------------------------

ProfileViewModel::ProfileViewModel(QObject *parent) : ProfileViewModel(Services::instance(), parent) {}

ProfileViewModel::ProfileViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_auth(*services.auth), m_users(*services.users), m_capturesDir(services.capturesDir),
      m_stager(Stager(&PhotoPicking::stage))
{
    start();
}

ProfileViewModel::~ProfileViewModel()
{
    m_subscription.cancel();
}

void ProfileViewModel::start()
{
    UserRepository *users = &m_users;
    // Always the document of whoever is signed in now.
    auto profile = m_auth.currentUser().switchMap([users](const std::optional<User> &account) {
        if (!account)
            return rx::just(std::optional<User>());
        return users->observeUser(account->uid).orElse(std::nullopt);
    });
    auto prefs = m_users.observeNotificationPrefs().orElse(NotificationPrefs{});
    auto partial = rx::combineLatest(
        profile, prefs, m_saving.stream(), m_errors.stream(),
        [](std::optional<User> user, NotificationPrefs prefs, bool saving, std::optional<AppError> error) {
            ProfileUiState state;
            state.user = std::move(user);
            state.prefs = prefs;
            state.isSaving = saving;
            state.error = std::move(error);
            return state;
        });
    auto states = rx::combineLatest(partial, m_signedOut.stream(), [](ProfileUiState state, bool signedOut) {
        state.signedOut = signedOut;
        return state;
    });
    m_subscription = states.receiveOn(this).subscribe([this](ProfileUiState state) {
        m_state = std::move(state);
        emit stateChanged();
    });
}

QCoro::Task<> ProfileViewModel::run(std::function<QCoro::Task<Result<void>>()> operation)
{
    QPointer<ProfileViewModel> self(this);
    m_saving.send(true);
    m_errors.send(std::nullopt);
    Result<void> result = co_await operation();
    if (!self)
        co_return;
    if (!result)
        m_errors.send(result.error());
    m_saving.send(false);
}

void ProfileViewModel::updateName(const QString &name)
{
    if (busy())
        return;
    UserRepository *users = &m_users;
    run([users, name] { return users->updateDisplayName(name); });
}

void ProfileViewModel::updatePhoto(const QUrl &url)
{
    if (busy())
        return;
    UserRepository *users = &m_users;
    run([users, url] { return uploadAndRemove(users, url); });
}

void ProfileViewModel::updatePrefs(NotificationPrefs prefs)
{
    if (busy())
        return;
    UserRepository *users = &m_users;
    run([users, prefs] { return users->updateNotificationPrefs(prefs); });
}

void ProfileViewModel::setSwitch(const QString &key, bool on)
{
    NotificationPrefs prefs = m_state.prefs;
    if (key == QLatin1String("newPhotos"))
        prefs.newPhotos = on;
    else if (key == QLatin1String("reactions"))
        prefs.reactions = on;
    else if (key == QLatin1String("memberJoined"))
        prefs.memberJoined = on;
    else
        return;
    updatePrefs(prefs);
}

void ProfileViewModel::convertGuestToAccount(const QString &name, const QString &email, const QString &password)
{
    if (busy())
        return;
    AuthRepository *auth = &m_auth;
    run([auth, name, email, password] { return linkGuest(auth, name, email, password); });
}

void ProfileViewModel::signOut()
{
    runSignOut();
}

QCoro::Task<> ProfileViewModel::runSignOut()
{
    QPointer<ProfileViewModel> self(this);
    // The outcome does not matter: the person asked to leave.
    co_await m_auth.signOut();
    if (!self)
        co_return;
    m_signedOut.send(true);
}

void ProfileViewModel::deleteAccount()
{
    runDeletion();
}

QCoro::Task<> ProfileViewModel::runDeletion()
{
    QPointer<ProfileViewModel> self(this);
    m_saving.send(true);
    Result<void> result = co_await m_auth.deleteAccount();
    if (!self)
        co_return;
    if (result)
        m_signedOut.send(true);
    else
        m_errors.send(result.error());
    m_saving.send(false);
}

void ProfileViewModel::dismissError()
{
    m_errors.send(std::nullopt);
}

void ProfileViewModel::onPhotoPicked(const QList<QUrl> &items)
{
    if (items.isEmpty())
        return;
    stageAndUpload({items.first()});
}

QCoro::Task<> ProfileViewModel::stageAndUpload(QList<QUrl> items)
{
    QPointer<ProfileViewModel> self(this);
    const QStringList staged = co_await m_stager(std::move(items), m_capturesDir);
    if (!self) {
        for (const QString &path : staged)
            QFile::remove(path);
        co_return;
    }
    // A photo that could not be read is dropped without a word.
    if (!staged.isEmpty())
        updatePhoto(QUrl::fromLocalFile(staged.first()));
}

// ---- the dialog drafts ----------------------------------------------------------

void NameDraft::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

bool NameDraft::canSave() const
{
    return !text::isBlank(m_name);
}

void GuestDraft::setName(const QString &value)
{
    if (value == m_name)
        return;
    m_name = value;
    emit changed();
}

void GuestDraft::setEmail(const QString &value)
{
    if (value == m_email)
        return;
    m_email = value;
    emit changed();
}

void GuestDraft::setPassword(const QString &value)
{
    if (value == m_password)
        return;
    m_password = value;
    emit changed();
}

bool GuestDraft::canSubmit() const
{
    return !text::isBlank(m_name) && m_email.contains(QLatin1Char('@'))
           && text::graphemeLength(m_password) >= kMinPasswordLength;
}

} // namespace brelic::ui
