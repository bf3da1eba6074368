/*
 * Seeds three rolls seen from Maya's phone, one she made, one she joined and one she is not in,
 * and keeps their data in a map that the pages read. The seeding happens in the constructor, so it
 * is complete before a page can use the object. After that only the sign-in state of the app-wide
 * container changes.
 */
#include "ScreenPictures.h"

namespace brelic::testing {

// The fixture comes first, as every seeding step goes through it.
ScreenPictures::ScreenPictures() : m_fixture(std::make_unique<ScreenFixture>())
{
    // Maya's own roll: Ben and Cleo joined, with photos of their own.
    const QVariantMap mine = m_fixture->myRoll(QStringLiteral("Goa Trip 2026"));
    const QString gid = mine.value(QStringLiteral("id")).toString();
    const QString code = mine.value(QStringLiteral("code")).toString();
    const QString ben = m_fixture->join(QStringLiteral("Ben"), code);
    const QString cleo = m_fixture->join(QStringLiteral("Cleo"), code);
    const QString dev = m_fixture->join(QStringLiteral("Dev"), code);
    // Many, one and no photos, for the different wordings and the order of the rows.
    m_fixture->setPhotoCount(gid, m_fixture->myUid(), 12);
    m_fixture->setPhotoCount(gid, ben, 1);
    m_fixture->setPhotoCount(gid, cleo, 27);
    m_fixture->setPhotoCount(gid, dev, 0);

    // A roll of Dana's that Maya joined as a member.
    const QVariantMap danas = m_fixture->rollOf(QStringLiteral("Dana"), QStringLiteral("Lisbon Weekend"),
                                                QStringLiteral("Tram 28, pastéis and too many stairs."));
    const QString eve = m_fixture->join(QStringLiteral("Eve"), danas.value(QStringLiteral("code")).toString());
    m_fixture->joinMe(danas.value(QStringLiteral("code")).toString());
    m_fixture->setPhotoCount(danas.value(QStringLiteral("id")).toString(), eve, 4);

    // A roll of Ben's that Maya has not joined.
    const QVariantMap bens = m_fixture->rollOf(QStringLiteral("Ben"), QStringLiteral("Ski Trip"),
                                               QStringLiteral("Three days in the Alps, one broken pole."));
    m_fixture->join(QStringLiteral("Cleo"), bens.value(QStringLiteral("code")).toString());

    // Pages look rolls up by these keys; "eve" holds a bare uid, the others hold a map.
    m_rolls = {{QStringLiteral("mine"), mine}, {QStringLiteral("joined"), danas}, {QStringLiteral("other"), bens},
               {QStringLiteral("eve"), eve}};
}

bool ScreenPictures::signedIn(bool in)
{
    // Nothing to do when the phone is already in the wanted state, so repeated calls are cheap.
    if (in == m_in)
        return true;
    AuthRepository &auth = AppContainer::shared().authRepository();
    // m_in takes the real outcome: after a failed call it keeps the old state and the next call
    // tries again.
    if (in)
        m_in = sync(auth.signInWithEmail(QStringLiteral("maya@example.com"), QStringLiteral("secret1"))).isOk();
    else
        m_in = !sync(auth.signOut()).isOk();
    // True even when the switch failed.
    return true;
}

} // namespace brelic::testing
