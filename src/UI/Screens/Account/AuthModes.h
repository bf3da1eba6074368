#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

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

} // namespace brelic::ui
