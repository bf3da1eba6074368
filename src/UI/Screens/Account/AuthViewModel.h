#pragma once

#include "Core/Result.h"
#include "UI/Screens/Account/AuthUiState.h"
#include "UI/Screens/Account/GoogleSignInHelper.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace brelic {
struct Services;
class AuthRepository;
} // namespace brelic

namespace brelic::ui {

// The sign-in screen's state and its four commands. It never moves the app
// on by itself: a sign-in changes the current user, which the root follows.
class AuthViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brelic::ui::AuthUiState state READ state NOTIFY stateChanged)

public:
    using TokenSource = std::function<QCoro::Task<Result<GoogleTokens>>()>;

    // Over the services registered at start, or the given ones; Google tokens
    // come from the sign-in flow over them.
    explicit AuthViewModel(QObject *parent = nullptr);
    explicit AuthViewModel(const Services &services, QObject *parent = nullptr);
    // Tests take the tokens from elsewhere.
    void setTokenSource(TokenSource tokens) { m_tokens = std::move(tokens); }
    ~AuthViewModel() override;

    const AuthUiState &state() const { return m_state; }

    Q_INVOKABLE void onNameChange(const QString &text);
    Q_INVOKABLE void onEmailChange(const QString &text);
    Q_INVOKABLE void onPasswordChange(const QString &text);
    // The form's mode switch: the other mode, then no error.
    Q_INVOKABLE void switchMode();

    Q_INVOKABLE void submit();
    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void continueAsGuest();
    Q_INVOKABLE void sendPasswordReset();

signals:
    void stateChanged();

private:
    template <class F>
    void write(F &&change);
    void begin();
    void apply(const std::optional<AppError> &failure);

    QCoro::Task<void> runSubmit(AuthMode mode, QString name, QString email, QString password);
    QCoro::Task<void> runGoogle();
    QCoro::Task<void> runGuest();
    QCoro::Task<void> runReset(QString email);

    AuthRepository &m_auth;
    TokenSource m_tokens;
    AuthUiState m_state;
};

} // namespace brelic::ui
