/*
 * Holds the sign-in form's state and runs its account calls as coroutines. State changes go
 * through write(), which emits stateChanged after each one. A command first calls begin() to show
 * progress, awaits the repository, then publishes success or an error. The view model can be
 * destroyed during an await, so each coroutine makes sure it still exists before touching members
 * again.
 */
#include "UI/Screens/Account/AuthViewModel.h"

#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Services.h"
#include "UI/Screens/Common/WhileAlive.h"

#include <QPointer>

namespace brelic::ui {

AuthViewModel::AuthViewModel(QObject *parent) : AuthViewModel(Services::instance(), parent) {}

// The lambda keeps its own copy of the services, but m_auth is a plain reference, so the
// repository must outlive this object.
AuthViewModel::AuthViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_auth(*services.auth), m_tokens([services] { return GoogleSignInHelper::getTokens(services); })
{
}

AuthViewModel::~AuthViewModel() = default;

// Each change is its own published write.
template <class F>
void AuthViewModel::write(F &&change)
{
    change(m_state);
    emit stateChanged();
}

void AuthViewModel::onNameChange(const QString &text)
{
    write([&](AuthUiState &s) { s.name = text; });
    write([](AuthUiState &s) { s.error.reset(); });
}

void AuthViewModel::onEmailChange(const QString &text)
{
    write([&](AuthUiState &s) { s.email = text; });
    write([](AuthUiState &s) { s.error.reset(); });
}

void AuthViewModel::onPasswordChange(const QString &text)
{
    write([&](AuthUiState &s) { s.password = text; });
    write([](AuthUiState &s) { s.error.reset(); });
}

void AuthViewModel::switchMode()
{
    write([](AuthUiState &s) { s.mode = s.mode == AuthMode::signIn ? AuthMode::signUp : AuthMode::signIn; });
    write([](AuthUiState &s) { s.error.reset(); });
}

void AuthViewModel::begin()
{
    write([](AuthUiState &s) { s.isSubmitting = true; });
    write([](AuthUiState &s) { s.error.reset(); });
}

// The busy flag falls first, so on the first stateChanged neither the new error nor signedIn is
// set yet.
void AuthViewModel::apply(const std::optional<AppError> &failure)
{
    write([](AuthUiState &s) { s.isSubmitting = false; });
    if (failure)
        write([&](AuthUiState &s) { s.error = *failure; });
    else
        write([](AuthUiState &s) { s.signedIn = true; });
}

void AuthViewModel::submit()
{
    // canSubmit() is false while a call runs, so a second submit is dropped.
    if (!m_state.canSubmit())
        return;
    runSubmit(m_state.mode, m_state.name, m_state.email, m_state.password);
}

// The arguments are taken by value: the coroutine outlives the caller's expression, and the user
// may edit the form while the call is pending.
QCoro::Task<void> AuthViewModel::runSubmit(AuthMode mode, QString name, QString email, QString password)
{
    QPointer<AuthViewModel> self(this);
    begin();
    AuthRepository &auth = m_auth;
    // One co_await per statement: GCC 12 mishandles co_await inside a conditional expression.
    std::optional<AppError> failure;
    if (mode == AuthMode::signUp) {
        const Result<User> result = co_await auth.signUpWithEmail(name, email, password);
        if (!result)
            failure = result.error();
    } else {
        const Result<User> result = co_await auth.signInWithEmail(email, password);
        if (!result)
            failure = result.error();
    }
    // From the await up to this check only locals are used, since this may already be gone.
    if (!self)
        co_return;
    apply(failure);
}

void AuthViewModel::signInWithGoogle()
{
    runGoogle();
}

QCoro::Task<void> AuthViewModel::runGoogle()
{
    QPointer<AuthViewModel> self(this);
    begin();
    AuthRepository &auth = m_auth;
    const Result<GoogleTokens> tokens = co_await m_tokens();
    if (!self)
        co_return;
    // Without tokens the run ends here with their error, and the repository is never asked.
    if (!tokens) {
        write([](AuthUiState &s) { s.isSubmitting = false; });
        write([&](AuthUiState &s) { s.error = tokens.error(); });
        co_return;
    }
    const Result<User> result = co_await auth.signInWithGoogle(tokens.value().idToken, tokens.value().accessToken);
    if (!self)
        co_return;
    apply(result ? std::nullopt : std::optional(result.error()));
}

void AuthViewModel::continueAsGuest()
{
    runGuest();
}

QCoro::Task<void> AuthViewModel::runGuest()
{
    begin();
    const std::optional<Result<User>> result = co_await whileAlive(this, m_auth.signInAnonymously());
    // Two layers: an empty optional means there is no view model left to update, while the Result
    // inside tells how the sign-in went.
    if (!result)
        co_return;
    apply(*result ? std::nullopt : std::optional(result->error()));
}

void AuthViewModel::sendPasswordReset()
{
    runReset(m_state.email);
}

QCoro::Task<void> AuthViewModel::runReset(QString email)
{
    begin();
    const std::optional<Result<void>> result = co_await whileAlive(this, m_auth.sendPasswordReset(std::move(email)));
    if (!result)
        co_return;
    // This doesn't go through apply(), which would set signedIn on success; a sent reset mail
    // signs nobody in.
    write([](AuthUiState &s) { s.isSubmitting = false; });
    if (*result)
        write([](AuthUiState &s) { s.passwordResetSent = true; });
    else
        write([&](AuthUiState &s) { s.error = result->error(); });
}

} // namespace brelic::ui
