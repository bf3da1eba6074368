// Second process for the tests that share one backend folder between two
// processes. Usage: auth_peer MODE BACKEND PROFILE [EMAIL PASSWORD]
// Prints the signed-in uid (and for "token" the ID token) on success; on a
// failure prints "error CODE" and exits with 1.
#include "Backend/Auth/AuthClient.h"
#include "Core/PlatformError.h"
#include "Support/TaskSync.h"

#include <QCoreApplication>

#include <cstdio>

using namespace brelic;
using namespace brelic::auth;
using brelic::testing::sync;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString mode = args[1];
    AuthClientOptions options;
    options.passwordOpsLimit = 1;
    options.passwordMemLimit = 8u * 1024u * 1024u;
    AuthClient client(args[2], args[3], options);
    try {
        AuthUser user;
        if (mode == QLatin1String("signup"))
            user = sync(client.createUser(args.value(4), args.value(5)));
        else if (mode == QLatin1String("signin"))
            user = sync(client.signIn(args.value(4), args.value(5)));
        else if (mode == QLatin1String("token") || mode == QLatin1String("current")) {
            const auto current = client.currentUser();
            if (!current)
                return 3;
            user = *current;
        } else
            return 2;
        std::printf("%s\n", qPrintable(user.uid));
        if (mode == QLatin1String("token"))
            std::printf("%s\n", qPrintable(sync(client.getIdToken())));
    } catch (const PlatformError &e) {
        std::printf("error %lld\n", static_cast<long long>(e.code()));
        return 1;
    }
    return 0;
}
