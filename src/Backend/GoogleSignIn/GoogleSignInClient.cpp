/*
 * Runs one Google sign-in flow: signIn checks its preconditions, awaits the chooser's answer, then
 * turns the chosen account into an identity and signs an ID token and an access token for it.
 * Failures found here leave as PlatformError through fail, while whatever the chooser throws
 * passes on unchanged. m_presenting refuses a second flow and is set only while the chooser is
 * awaited. handle is apart from the flow and just matches a URL's scheme against the
 * configuration.
 */
#include "Backend/GoogleSignIn/GoogleSignInClient.h"

#include "Backend/Auth/IdToken.h"
#include "Core/PlatformError.h"

#include <QDateTime>
#include <QPointer>

namespace brelic::google {

namespace {

[[noreturn]] void fail(qint64 code, const QString &description)
{
    throw PlatformError(ErrorDomain::GoogleSignIn, code, description);
}

// Checks the shape only: exactly one @ with something on both sides, and no whitespace or control
// characters. "a@b" passes; "@b", "a@" and "a@b@c" do not.
bool plausibleEmail(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == email.size() - 1 || email.indexOf(QLatin1Char('@'), at + 1) != -1)
        return false;
    return std::none_of(email.begin(), email.end(), [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

// Text of whitespace alone counts as absent, so its claim is left out of the token; other text is
// kept untrimmed.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

GoogleSignInClient::GoogleSignInClient(QString backendDir, QObject *parent)
    : QObject(parent), m_backendDir(std::move(backendDir))
{
}

void GoogleSignInClient::setConfiguration(std::optional<GoogleSignInConfiguration> configuration)
{
    m_configuration = std::move(configuration);
}

QCoro::Task<GoogleSignInResult> GoogleSignInClient::signIn(AccountChooser *chooser)
{
    if (!m_configuration || m_configuration->clientID().isEmpty())
        fail(GoogleSignInCode::Unknown, QStringLiteral("No client ID was configured for Google Sign-In."));
    if (!chooser)
        fail(GoogleSignInCode::Unknown, QStringLiteral("There is nothing to present Google Sign-In from."));
    if (m_presenting)
        fail(GoogleSignInCode::Unknown, QStringLiteral("Google Sign-In is already in progress."));

    // Local copies, because the client may be reconfigured or destroyed while the sheet is open.
    // After the await, members are reached only through self, which turns null when the client is
    // gone.
    const QString clientID = m_configuration->clientID();
    const QString backendDir = m_backendDir;
    QPointer<GoogleSignInClient> self(this);
    m_presenting = true;
    std::optional<GoogleAccountChoice> choice;
    try {
        choice = co_await chooser->choose(clientID);
    } catch (...) {
        // The flag has to be cleared on this path too, or every later signIn would be refused as
        // already in progress.
        if (self)
            self->m_presenting = false;
        throw;
    }
    if (self)
        self->m_presenting = false;

    if (!choice)
        fail(GoogleSignInCode::Canceled, QStringLiteral("The user canceled the sign-in flow."));
    // Trimmed before both the check and the subject derivation, so stray spaces around a typed
    // address do not yield a different account.
    const QString email = choice->email.trimmed();
    if (!plausibleEmail(email))
        fail(GoogleSignInCode::Unknown, QStringLiteral("The chosen Google account is not valid."));

    QByteArray secret;
    try {
        secret = auth::loadOrCreateSigningSecret(backendDir);
    } catch (const PlatformError &) {
        // Replaces the backend's own error, so the caller sees the sign-in domain here as well.
        fail(GoogleSignInCode::Unknown, QStringLiteral("Google Sign-In is unavailable right now."));
    }
    // One clock reading serves both tokens, so they share issue and expiry times: issued at 1000,
    // both expire at 4600.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    GoogleIdTokenClaims claims;
    claims.identity.subject = googleSubjectFor(secret, email);
    claims.identity.email = email;
    claims.identity.name = nonBlank(choice->name);
    claims.identity.pictureUrl = nonBlank(choice->pictureUrl);
    claims.audience = clientID;
    claims.issuedAt = now;
    claims.expiresAt = now + kGoogleTokenLifetimeSeconds;

    GoogleSignInResult result;
    result.user = claims.identity;
    result.idToken = issueGoogleIdToken(secret, claims);
    result.accessToken = issueGoogleAccessToken(secret, claims.identity.subject, clientID, now, claims.expiresAt);
    co_return result;
}

bool GoogleSignInClient::handle(const QUrl &url) const
{
    if (!m_configuration || m_configuration->clientID().isEmpty() || !url.isValid())
        return false;
    return url.scheme().compare(m_configuration->redirectScheme(), Qt::CaseInsensitive) == 0;
}

} // namespace brelic::google
