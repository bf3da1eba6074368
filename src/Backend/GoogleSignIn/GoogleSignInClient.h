#pragma once

#include "Backend/GoogleSignIn/AccountChooser.h"
#include "Backend/GoogleSignIn/GoogleSignInConfiguration.h"
#include "Backend/GoogleSignIn/GoogleToken.h"

#include <QObject>
#include <QUrl>
#include <QCoroTask>

#include <optional>

namespace brelic::google {

// Codes of the "com.google.GIDSignIn" error domain.
namespace GoogleSignInCode {
enum : qint64 {
    Unknown = -1, Keychain = -2, HasNoAuthInKeychain = -4, Canceled = -5, EMM = -6,
    ScopesAlreadyGranted = -8, MismatchWithCurrentUser = -9,
};
} // namespace GoogleSignInCode

struct GoogleSignInResult {
    GoogleIdentity user;
    std::optional<QString> idToken;
    QString accessToken;
};

// Stand-in for the Google account sign-in client. The flow is a local sheet
// (AccountChooser); its tokens are signed with keys derived from the backend
// secret, so the authentication client of the same backend accepts them.
class GoogleSignInClient : public QObject {
    Q_OBJECT
public:
    explicit GoogleSignInClient(QString backendDir, QObject *parent = nullptr);

    // Set before each presentation.
    void setConfiguration(std::optional<GoogleSignInConfiguration> configuration);
    std::optional<GoogleSignInConfiguration> configuration() const { return m_configuration; }

    // Presents the flow with chooser. Fails with PlatformError in
    // "com.google.GIDSignIn": Canceled (-5) when the person cancels, Unknown
    // (-1) without configuration, with another flow on screen, or with an
    // unusable account.
    QCoro::Task<GoogleSignInResult> signIn(AccountChooser *chooser);

    // True only for this client's own redirect URLs (the scheme of the
    // reversed client ID); every other URL is left to the app.
    bool handle(const QUrl &url) const;

private:
    QString m_backendDir;
    std::optional<GoogleSignInConfiguration> m_configuration;
    bool m_presenting = false;
};

} // namespace brelic::google
