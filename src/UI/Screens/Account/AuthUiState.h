#pragma once

#include "Core/AppError.h"
#include "UI/Screens/Account/AuthModes.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic::ui {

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

} // namespace brelic::ui
