/*
 * Drives the profile tab. The constructor joins the signed-in person's document, the notification
 * switches, the busy and error status and the signed-out flag into one ProfileUiState. Name,
 * photo, switch and guest commands check busy and then go through run; sign-out and deletion have
 * coroutines of their own. Outcomes come back through m_status and m_signedOut, and m_state is
 * written in the subscription alone. A picked photo is staged first and then takes the path of
 * updatePhoto.
 */
#include "UI/Screens/Profile/ProfileViewModel.h"

#include "Core/Reactive/Combine.h"
#include "Device/PhotoPicking/PhotoPicking.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/UserRepository.h"
#include "Domain/Services.h"
#include "UI/Screens/Common/WhileAlive.h"

#include <QFile>
#include <QPointer>

namespace brelic::ui {

namespace {

// The upload, then the staged file goes whatever the outcome.
QCoro::Task<Result<void>> uploadAndRemove(UserRepository *users, QUrl url)
{
    Result<QString> uploaded = co_await users->updateProfilePhoto(url);
    // Only a local url names a file to delete; this comes before the error return so that a failed
    // upload cleans up too.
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

ProfileViewModel::ProfileViewModel(QObject *parent) : ProfileViewModel(Services::instance(), parent) {}

ProfileViewModel::ProfileViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_auth(*services.auth), m_users(*services.users), m_capturesDir(services.capturesDir),
      m_stager(Stager(&PhotoPicking::stage))
{
    start();
}

ProfileViewModel::~ProfileViewModel()
{
    // The callback writes m_state and emits, so it has to stop before the members go.
    m_subscription.cancel();
}

void ProfileViewModel::start()
{
    UserRepository *users = &m_users;
    // Always the document of whoever is signed in now.
    auto profile = m_auth.currentUser().switchMap([users](const std::optional<User> &account) {
        // Signed out gives an empty user instead of no value, so the combined state still updates.
        if (!account)
            return rx::just(std::optional<User>());
        return users->observeUser(account->uid).orElse(std::nullopt);
    });
    auto prefs = m_users.observeNotificationPrefs().orElse(NotificationPrefs{});
    auto partial = rx::combineLatest(
        profile, prefs, m_status.busy(), m_status.error(),
        [](std::optional<User> user, NotificationPrefs prefs, bool saving, std::optional<AppError> error) {
            ProfileUiState state;
            state.user = std::move(user);
            state.prefs = prefs;
            state.isSaving = saving;
            state.error = std::move(error);
            return state;
        });
    // m_signedOut holds false from the start, so this join does not wait for a sign-out.
    auto states = rx::combineLatest(partial, m_signedOut.stream(), [](ProfileUiState state, bool signedOut) {
        state.signedOut = signedOut;
        return state;
    });
    m_subscription = states.receiveOn(this).subscribe([this](ProfileUiState state) {
        m_state = std::move(state);
        emit stateChanged();
    });
}

// The coroutine holds operation by value, so the lambda's captures live until the command ends.
QCoro::Task<> ProfileViewModel::run(std::function<QCoro::Task<Result<void>>()> operation)
{
    m_status.begin();
    const std::optional<Result<void>> result = co_await whileAlive(this, operation());
    if (!result)
        co_return;
    // Recorded before busy is cleared, so the command does not look finished with its outcome
    // still to come.
    m_status.record(*result);
    m_status.setBusy(false);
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
    // Starts from the last shown prefs, since the whole set is written: turning off "reactions"
    // sends the other values unchanged.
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
    // The outcome does not matter: the person asked to leave.
    const std::optional<Result<void>> done = co_await whileAlive(this, m_auth.signOut());
    // Tests that the view model is still there, not the result inside: a failed sign-out sends
    // true as well.
    if (done)
        m_signedOut.send(true);
}

void ProfileViewModel::deleteAccount()
{
    runDeletion();
}

QCoro::Task<> ProfileViewModel::runDeletion()
{
    // Marks busy itself, so the four guarded commands are dropped while the deletion runs.
    m_status.setBusy(true);
    const std::optional<Result<void>> result = co_await whileAlive(this, m_auth.deleteAccount());
    if (!result)
        co_return;
    // Unlike sign-out, only a success counts as leaving; a failure shows its error and the person
    // stays.
    if (*result)
        m_signedOut.send(true);
    else
        m_status.fail(result->error());
    m_status.setBusy(false);
}

void ProfileViewModel::dismissError()
{
    m_status.clearError();
}

void ProfileViewModel::onPhotoPicked(const QList<QUrl> &items)
{
    if (items.isEmpty())
        return;
    stageAndUpload({items.first()});
}

QCoro::Task<> ProfileViewModel::stageAndUpload(QList<QUrl> items)
{
    // A guarded pointer in place of whileAlive: the code after the wait must run even without the
    // view model, to delete the staged files.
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

} // namespace brelic::ui
