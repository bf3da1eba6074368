/*
 * Puts the app-wide container into the account state a page needs by signing out and then signing
 * in afresh. Each call makes a new account, so no picture depends on the one before.
 */
#include "ProfilePictures.h"

namespace brelic::testing {

ProfilePictures::ProfilePictures() : m_fixture(std::make_unique<ScreenFixture>()) {}

QString ProfilePictures::signUp(const QString &name)
{
    AuthRepository &auth = AppContainer::shared().authRepository();
    sync(auth.signOut());
    // The counter keeps addresses apart when a name is used again.
    auto user = sync(auth.signUpWithEmail(name, QStringLiteral("maya.lindqvist%1@example.com").arg(++m_count),
                                          QStringLiteral("secret1")));
    if (!user)
        qFatal("no account for the pictures");
    return user.value().uid;
}

bool ProfilePictures::member(const QString &name)
{
    signUp(name);
    return true;
}

bool ProfilePictures::guest()
{
    AuthRepository &auth = AppContainer::shared().authRepository();
    sync(auth.signOut());
    if (!sync(auth.signInAnonymously()))
        qFatal("no guest for the pictures");
    return true;
}

bool ProfilePictures::withoutDocument()
{
    const QString uid = signUp(QStringLiteral("Maya Lindqvist"));
    // The account stays signed in; only its document goes.
    sync(AppContainer::shared().firestore().remove(schema::user(uid)));
    return true;
}

} // namespace brelic::testing
