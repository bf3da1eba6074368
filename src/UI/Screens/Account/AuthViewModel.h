#pragma once

#include "Core/AppError.h"
#include "Core/Result.h"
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

// Which e-mail flow the sign-in form runs.
class AuthModes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only names the modes")
public:
    enum class AuthMode { signIn, signUp };
    Q_ENUM(AuthMode)
};
using AuthMode = AuthModes::AuthMode;

// What the sign-in screen shows. Never written to a log: it holds the password.
struct AuthUiState {
    Q_GADGET
    Q_PROPERTY(bool signUpMode READ signUpMode)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString password MEMBER password)
    Q_PROPERTY(bool isSubmitting MEMBER isSubmitting)
    Q_PROPERTY(bool hasError READ hasError)
    // The error's own sentence, else "Something went wrong".
    Q_PROPERTY(QString errorText READ errorText)
    Q_PROPERTY(bool passwordResetSent MEMBER passwordResetSent)
    Q_PROPERTY(bool signedIn MEMBER signedIn)
    Q_PROPERTY(bool canSubmit READ canSubmit)
    // "Forgot password?" follows the e-mail alone.
    Q_PROPERTY(bool canRequestReset READ canRequestReset)
    QML_VALUE_TYPE(authUiState)

public:
    AuthMode mode = AuthMode::signIn;
    QString name;
    QString email;
    QString password;
    bool isSubmitting = false;
    std::optional<AppError> error;
    bool passwordResetSent = false;
    bool signedIn = false;

    bool canSubmit() const;
    bool canRequestReset() const { return email.contains(u'@'); }
    bool signUpMode() const { return mode == AuthMode::signUp; }
    bool hasError() const { return error.has_value(); }
    QString errorText() const;

    bool operator==(const AuthUiState &) const = default;
};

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
