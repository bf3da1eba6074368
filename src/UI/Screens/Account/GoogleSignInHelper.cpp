/*
 * Runs the Google sign-in flow and returns either its tokens or an error to show. The overload
 * taking the services gathers the client ID and the topmost layer; the other one checks them and
 * configures the client. present() then starts the sign-in with a LayerChooser, through which the
 * client asks for an account, and turns exceptions into error results.
 */
#include "UI/Screens/Account/GoogleSignInHelper.h"

#include "Domain/Services.h"
#include "Core/PlatformError.h"
#include "Backend/GoogleSignIn/GoogleSignInClient.h"
#include "Backend/GoogleSignIn/KnownAccounts.h"
#include "UI/Shell/SystemLayer.h"

#include <QFileInfo>
#include <QPointer>

namespace brelic::ui::GoogleSignInHelper {

namespace {

// The system layer's sheet as the client's presented flow; a new account is
// remembered for the next time.
class LayerChooser final : public google::AccountChooser {
public:
    LayerChooser(SystemLayer *layer, QString backendDir) : m_layer(layer), m_backendDir(std::move(backendDir)) {}

    QCoro::Task<std::optional<google::GoogleAccountChoice>> choose(QString) override
    {
        // The layer is held weakly and may have closed before the client asks; no layer counts as
        // no choice.
        if (!m_layer)
            co_return std::nullopt;
        const QList<google::GoogleAccountChoice> known = google::KnownAccounts::load(m_backendDir);
        // The copy lives in the coroutine frame, so the code after the await reads no member of
        // the chooser.
        const QString backendDir = m_backendDir;
        auto choice = co_await m_layer->chooseAccount(known);
        if (choice)
            google::KnownAccounts::remember(backendDir, *choice);
        co_return choice;
    }

private:
    QPointer<SystemLayer> m_layer;
    QString m_backendDir;
};

QCoro::Task<Result<GoogleTokens>> present(google::GoogleSignInClient *client, SystemLayer *presenter,
                                          QString backendDir)
{
    // The client gets only a pointer; the chooser sits in this coroutine's frame and so stays
    // valid until the awaited sign-in ends.
    LayerChooser chooser(presenter, std::move(backendDir));
    google::GoogleSignInResult result;
    try {
        result = co_await client->signIn(&chooser);
    } catch (const PlatformError &error) {
        // Cancelling gets a short fixed message, while other platform errors keep their own
        // description.
        if (error.domain() == ErrorDomain::GoogleSignIn && error.code() == google::GoogleSignInCode::Canceled)
            co_return AppError::validation(QStringLiteral("Sign-in cancelled"));
        co_return AppError::unknown(error.localizedDescription());
    } catch (const std::exception &error) {
        co_return AppError::unknown(QString::fromUtf8(error.what()));
    }
    // The ID token is required; the access token is passed on as it came.
    if (!result.idToken)
        co_return AppError::unknown(QStringLiteral("Google sign-in returned no token"));
    co_return GoogleTokens{*result.idToken, result.accessToken};
}

} // namespace

QCoro::Task<Result<GoogleTokens>> getTokens(google::GoogleSignInClient &client, std::optional<QString> clientId,
                                            QString configFileName, SystemLayer *presenter, QString backendDir)
{
    // This check comes first, so when both the client ID and the presenter are missing, the
    // message names the configuration file.
    if (!clientId || clientId->isEmpty())
        co_return AppError::validation(QStringLiteral("Google Sign-In isn't configured \u2014 add ") + configFileName);
    client.setConfiguration(google::GoogleSignInConfiguration(*clientId));
    if (!presenter)
        co_return AppError::unknown(QStringLiteral("Nothing to present sign-in from"));
    co_return co_await present(&client, presenter, std::move(backendDir));
}

QCoro::Task<Result<GoogleTokens>> getTokens(Services services)
{
    const QString file = services.googleServiceInfoFile;
    std::optional<QString> clientId;
    // With no file path the ID stays unset, which the other overload reports as not configured.
    if (!file.isEmpty())
        clientId = google::GoogleSignInConfiguration::readClientId(file);
    co_return co_await getTokens(*services.googleSignIn, std::move(clientId),
                                 google::GoogleSignInConfiguration::kConfigFileName, SystemLayer::top(),
                                 services.backendDir);
}

} // namespace brelic::ui::GoogleSignInHelper
