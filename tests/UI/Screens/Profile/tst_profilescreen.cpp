// Qt Quick tests of the profile screen and its dialogs (the qml/ folder),
// over the real view model on a temporary backend.
#include "../ScreenFixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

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

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(BRELIC_QML_DIR));
        brelic::testing::ScreenFixture::registerIn(engine);
        static Accounts *accounts = new Accounts;
        qmlRegisterSingletonInstance("Brelic.TestAccounts", 1, 0, "Accounts", accounts);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(profilescreen, Setup)

#include "tst_profilescreen.moc"
