/*
 * Fills one roll for the pictures on the first request and hands out the stored map afterwards, so
 * pages share the same photos and reactions are not added twice.
 */
#include "ViewerPictures.h"

namespace brelic::testing {

QVariantMap ViewerPictures::roll()
{
    if (!m_roll.isEmpty())
        return m_roll;
    ViewerFixture &f = ViewerFixture::instance();
    m_roll = f.rollWithPhotos(5, {QStringLiteral("Tram 28 all the way up to the castle, windows down"),
                                  QString(), QStringLiteral("Pastéis first, questions later"), QString(), QString()});
    // The invite code is read after the roll exists, because the other members' phones join with
    // it before they react. Three hearts and stars would not show the variety; here two hearts,
    // one fire and one laugh do.
    const QString gid = m_roll.value(QStringLiteral("id")).toString();
    const QString newest = m_roll.value(QStringLiteral("photos")).toStringList().first();
    const QString code = f.inviteCode(gid);
    sync(AppContainer::shared().photoRepository().setReaction(gid, newest, Reaction::heart));
    sync(AppContainer::shared().photoRepository().setFavorite(gid, newest, true));
    f.reactAs(QStringLiteral("Ben Okafor"), code, gid, newest, QStringLiteral("heart"));
    f.reactAs(QStringLiteral("Cy Duarte"), code, gid, newest, QStringLiteral("fire"));
    f.reactAs(QStringLiteral("Dee Park"), code, gid, newest, QStringLiteral("laugh"));
    f.starAs(QStringLiteral("Ben Okafor"), code, gid, newest);
    return m_roll;
}

} // namespace brelic::testing
