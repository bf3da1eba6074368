#pragma once

// Accounts and rolls that tests start from, made through the real repositories
// of a container. A failure here is a broken fixture, not a finding: it stops
// the run.

#include "App/AppContainer.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Support/TaskSync.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace brelic::testing {

// Signs a new e-mail account up (and so in) on the container; its uid.
inline QString signUp(AppContainer &c, const QString &name, const QString &email)
{
    const auto user = sync(c.authRepository().signUpWithEmail(name, email, QStringLiteral("secret-1")));
    if (!user.isOk())
        qFatal("sign-up of %s failed", qPrintable(email));
    return user.value().uid;
}

// A roll made by the signed-in account of the container.
inline Group createRoll(AppContainer &c, const QString &name, std::optional<QString> description = std::nullopt)
{
    const auto roll = sync(c.groupRepository().createGroup(name, std::move(description), std::nullopt));
    if (!roll.isOk())
        qFatal("creating roll %s failed", qPrintable(name));
    return roll.value();
}

// The same for Qt Quick tests: what their QML does to the container's account
// and rolls. Test files derive from it to add their own seeds.
class SeedBackend : public QObject {
    Q_OBJECT
public:
    explicit SeedBackend(AppContainer &container, QObject *parent = nullptr) : QObject(parent), m_c(container) {}

    Q_INVOKABLE QString signUp(const QString &name, const QString &email) { return testing::signUp(m_c, name, email); }
    Q_INVOKABLE void signOut() { sync(m_c.authRepository().signOut()); }
    Q_INVOKABLE QString createRoll(const QString &name) { return testing::createRoll(m_c, name).id; }

protected:
    AppContainer &m_c;
};

} // namespace brelic::testing
