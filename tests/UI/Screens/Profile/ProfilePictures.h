#pragma once

// Fixture for the profile pictures: the app-wide container on a temporary
// backend, switched between accounts before each page loads its screen.
// Pages reach it as the singleton ProfilePictures of Brelic.ProfilePictures.
#include "../ScreenFixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace brelic::testing {

class ProfilePictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ProfilePictures *create(QQmlEngine *, QJSEngine *)
    {
        static ProfilePictures *instance = new ProfilePictures;
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

    // A permanent account named `name`; always true, for `active:` bindings.
    Q_INVOKABLE bool member(const QString &name);
    Q_INVOKABLE bool guest();
    // A permanent account whose profile document is gone.
    Q_INVOKABLE bool withoutDocument();
    Q_INVOKABLE QObject *find(QObject *root, const QString &name) const
    {
        return root ? root->findChild<QObject *>(name) : nullptr;
    }

private:
    ProfilePictures();
    QString signUp(const QString &name);

    std::unique_ptr<ScreenFixture> m_fixture;
    int m_count = 0;
};

} // namespace brelic::testing
