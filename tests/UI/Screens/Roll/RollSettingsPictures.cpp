/*
 * Seeds three rolls while the object is built, then keeps their maps for QML to read through
 * rolls(). The fixture is created first because later steps join people through it or reach the
 * repositories of the shared container. Each repository call is waited for with sync, and a
 * failure ends the process, so no picture shows a half-seeded roll.
 */
#include "RollSettingsPictures.h"

namespace brelic::testing {

RollSettingsPictures::RollSettingsPictures() : m_fixture(std::make_unique<ScreenFixture>())
{
    // Maya's own roll, which Ben and Cleo joined.
    const QVariantMap mine = m_fixture->myRoll(QStringLiteral("Goa Trip 2026"));
    const QString code = mine.value(QStringLiteral("code")).toString();
    m_fixture->join(QStringLiteral("Ben"), code);
    m_fixture->join(QStringLiteral("Cleo"), code);
    if (!sync(AppContainer::shared().groupRepository().updateGroup(
            mine.value(QStringLiteral("id")).toString(), std::nullopt,
            QStringLiteral("Beaches, forts and one very long bus ride."))))
        qFatal("no description");

    // A roll of Dana's that Maya joined as a member.
    const QVariantMap danas = m_fixture->rollOf(QStringLiteral("Dana"), QStringLiteral("Lisbon Weekend"),
                                                QStringLiteral("Tram 28, pastéis and too many stairs."));
    m_fixture->join(QStringLiteral("Eve"), danas.value(QStringLiteral("code")).toString());
    m_fixture->joinMe(danas.value(QStringLiteral("code")).toString());

    // A roll of Maya's with invites turned off.
    const QVariantMap quiet = m_fixture->myRoll(QStringLiteral("Family Dinners"));
    // Ben joins before the invite is revoked, because joining goes by the roll's code.
    m_fixture->join(QStringLiteral("Ben"), quiet.value(QStringLiteral("code")).toString());
    if (!sync(AppContainer::shared().groupRepository().revokeInvite(quiet.value(QStringLiteral("id")).toString())))
        qFatal("invites still on");

    // The quiet map was taken before the revocation, so it still carries the code from then.
    m_rolls = {{QStringLiteral("mine"), mine}, {QStringLiteral("joined"), danas}, {QStringLiteral("quiet"), quiet}};
}

} // namespace brelic::testing
