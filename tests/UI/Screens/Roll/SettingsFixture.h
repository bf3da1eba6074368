#pragma once

// What the roll settings' screen tests and pictures need beyond the shared
// screen fixture: reads of the stored roll and changes made elsewhere.
#include "../ScreenFixture.h"

namespace brelic::testing {

class SettingsFixture : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE bool exists(const QString &gid) { return stored(gid).exists; }
    Q_INVOKABLE QString storedName(const QString &gid) { return field(gid, QStringLiteral("name")).toString(); }
    Q_INVOKABLE QString storedDescription(const QString &gid)
    {
        return field(gid, QStringLiteral("description")).toString();
    }
    Q_INVOKABLE QString storedCode(const QString &gid) { return field(gid, QStringLiteral("inviteCode")).toString(); }
    Q_INVOKABLE void describe(const QString &gid, const QString &description)
    {
        if (!sync(AppContainer::shared().groupRepository().updateGroup(gid, std::nullopt, description)))
            qFatal("no description");
    }
    // The roll's invite ran out a long time ago.
    Q_INVOKABLE void expireInvite(const QString &gid)
    {
        sync(AppContainer::shared().firestore().update(
            schema::group(gid), {{QStringLiteral("inviteExpiresAt"), docdb::Timestamp::fromMillis(1000)}}));
    }

private:
    static docdb::DocumentSnapshot stored(const QString &gid)
    {
        return sync(AppContainer::shared().firestore().get(schema::group(gid)));
    }
    static docdb::Value field(const QString &gid, const QString &name)
    {
        return stored(gid).fields.value(name);
    }
};

} // namespace brelic::testing
