/*
 * Gives QML tests blocking calls with which several people act on one temporary backend. Creating
 * the fixture signs up Maya on the shared container and makes the fixture the share presenter, so
 * shared texts land in lastShared. Calls that name a person go through phone(), which creates and
 * signs up that person's container on first use and keeps it. A test usually makes a roll first
 * and passes the returned id or code to the later calls. A failed sign-up, roll or join ends the
 * process, so a test does not go on with half a setup.
 */
#pragma once

// A backend for Qt Quick tests of screens: the app-wide container signed in as
// Maya, plus other phones (profiles) that act through the real repositories.
// QML reaches it as the singleton Fixture of "Brelic.TestFixture".
#include "Data/Repository/Schema.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Shell/Sharing.h"

#include <QHash>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <memory>

namespace brelic::testing {

// QObject has to stay the first base class, because moc expects it there when a class has several.
class ScreenFixture : public QObject, public ui::SharePresenter {
    Q_OBJECT
    Q_PROPERTY(QString myUid READ myUid CONSTANT)
    // The texts of the last share sheet, one after the other.
    Q_PROPERTY(QString lastShared READ lastShared NOTIFY shared)

public:
    ScreenFixture()
    {
        // The calls that use AppContainer::shared() rely on this sign-up having been done.
        AppContainer &shared = m_backend.sharedContainer();
        m_myUid = signUp(shared, QStringLiteral("Maya"));
        ui::Sharing::setTopPresenter(this);
    }
    // Takes the presenter back so that Sharing is not left with a pointer to a destroyed object.
    ~ScreenFixture() override { ui::Sharing::setTopPresenter(nullptr); }

    void presentShare(const ui::ShareRequest &request) override
    {
        // Stored before the signal, so a handler of shared() already reads the new text. The texts
        // "a" and "b" become "a", a line break, "b".
        m_lastShared = request.texts.join(QLatin1Char('\n'));
        emit shared();
    }
    QString lastShared() const { return m_lastShared; }

    // The static makes one fixture per process, so a further call registers the same object and
    // the same backend. Call it before any QML that imports the module is loaded.
    static void registerIn(QQmlEngine *engine)
    {
        static ScreenFixture *fixture = new ScreenFixture;
        qmlRegisterSingletonInstance("Brelic.TestFixture", 1, 0, "Fixture", fixture);
        Q_UNUSED(engine);
    }

    QString myUid() const { return m_myUid; }

    // A roll of another phone's; {id, code}.
    Q_INVOKABLE QVariantMap rollOf(const QString &person, const QString &name, const QString &description = {})
    {
        return made(phone(person), name, description);
    }
    // A roll of Maya's (the screen's phone); {id, code}.
    Q_INVOKABLE QVariantMap myRoll(const QString &name) { return made(AppContainer::shared(), name, {}); }
    // Another phone joins; its uid.
    Q_INVOKABLE QString join(const QString &person, const QString &code)
    {
        AppContainer &c = phone(person);
        if (!sync(c.groupRepository().joinByInviteCode(code)))
            qFatal("no join");
        return *c.authRepository().currentUid();
    }
    Q_INVOKABLE void joinMe(const QString &code)
    {
        if (!sync(AppContainer::shared().groupRepository().joinByInviteCode(code)))
            qFatal("no join");
    }
    Q_INVOKABLE void setPhotoCount(const QString &gid, const QString &uid, int count)
    {
        // Writes the counter straight into the member's document, with no photos behind it.
        sync(AppContainer::shared().firestore().update(schema::member(gid, uid),
                                                       {{QStringLiteral("photoCount"), qint64(count)}}));
    }
signals:
    void shared();

public:
    Q_INVOKABLE int memberCount(const QString &gid)
    {
        return int(sync(AppContainer::shared().firestore().get(schema::group(gid)))
                       .fields.value(QStringLiteral("memberCount"))
                       .toInteger());
    }

private:
    static QString signUp(AppContainer &c, const QString &name)
    {
        auto user = sync(c.authRepository().signUpWithEmail(name, name.toLower() + QStringLiteral("@example.com"),
                                                            QStringLiteral("secret1")));
        if (!user)
            qFatal("no account for %s", qPrintable(name));
        return user.value().uid;
    }

    // Spell a person the same way in every call: the hash key keeps its case, while the profile
    // name and the address are lower-cased. The returned reference is to the container itself, not
    // to the hash entry, so it stays valid when the hash grows.
    AppContainer &phone(const QString &person)
    {
        auto &slot = m_phones[person];
        if (!slot) {
            slot = m_backend.container(person.toLower());
            signUp(*slot, person);
        }
        return *slot;
    }

    static QVariantMap made(AppContainer &c, const QString &name, const QString &description)
    {
        // An empty description is sent as no description at all.
        auto roll = sync(c.groupRepository().createGroup(
            name, description.isEmpty() ? std::nullopt : std::optional(description), std::nullopt));
        if (!roll)
            qFatal("no roll");
        return {{QStringLiteral("id"), roll.value().id}, {QStringLiteral("code"), roll.value().inviteCode}};
    }

    TestBackend m_backend;
    QString m_myUid;
    QString m_lastShared;
    // QHash needs values it can copy, hence shared_ptr. Declared after m_backend, so the phones
    // are destroyed before it.
    QHash<QString, std::shared_ptr<AppContainer>> m_phones;
};

} // namespace brelic::testing
