#pragma once

#include "Core/Result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brelic {
struct Services;
namespace google {
class GoogleSignInClient;
}
} // namespace brelic

namespace brelic::ui {

class SystemLayer;

struct GoogleTokens {
    QString idToken;
    QString accessToken;
    bool operator==(const GoogleTokens &) const = default;
};

// The Google sign-in flow as one awaited result: the tokens the account
// repository exchanges, or an error ready to show. Runs on the GUI thread.
namespace GoogleSignInHelper {

// With the services' client and configuration, presented from the topmost
// system layer.
QCoro::Task<Result<GoogleTokens>> getTokens(Services services);

// The same from its parts: the client ID read from the configuration file
// (none when missing), that file's name for the message, where to present
// (none: nothing to present from) and the backend whose known accounts the
// chooser offers.
QCoro::Task<Result<GoogleTokens>> getTokens(google::GoogleSignInClient &client, std::optional<QString> clientId,
                                            QString configFileName, SystemLayer *presenter, QString backendDir);

} // namespace GoogleSignInHelper

} // namespace brelic::ui
