// Qt Quick tests of the profile screen and its dialogs (the qml/ folder),
// over the real view model on a temporary backend.
#include "../ScreenFixtureHooks.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_ProfilePlugin)

// Switches the screen's phone between accounts.
class Accounts : public QObject {
    Q_OBJECT
public:
    // A new permanent account; its uid.
    Q_INVOKABLE QString becomeMember(const QString &name)
    {
        brelic::AuthRepository &auth = brelic::AppContainer::shared().authRepository();
        brelic::testing::sync(auth.signOut());
        auto user = brelic::testing::sync(auth.signUpWithEmail(
            name, QStringLiteral("%1%2@example.com").arg(name.toLower()).arg(++m_count), QStringLiteral("secret1")));
        if (!user)
            qFatal("no account");
        return user.value().uid;
    }
    // A new guest account; its uid.
    Q_INVOKABLE QString becomeGuest()
    {
        brelic::AuthRepository &auth = brelic::AppContainer::shared().authRepository();
        brelic::testing::sync(auth.signOut());
        auto user = brelic::testing::sync(auth.signInAnonymously());
        if (!user)
            qFatal("no guest");
        return user.value().uid;
    }
    Q_INVOKABLE bool signedIn() const
    {
        return brelic::AppContainer::shared().authRepository().currentUid().has_value();
    }

private:
    int m_count = 0;
};

struct Hooks : brelic::testing::ScreenFixtureHooks {
    void engine(QQmlEngine *engine) override
    {
        ScreenFixtureHooks::engine(engine);
        brelic::testing::registerSingleton<Accounts>("Brelic.TestAccounts", "Accounts");
    }
};

BRELIC_QUICK_TEST_MAIN_WITH(profilescreen, Hooks)

#include "tst_profilescreen.moc"
