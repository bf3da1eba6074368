#pragma once

// Fixture for the camera pictures: the app-wide container on a temporary
// backend, with the profile's camera access set before each page loads its
// screen. Pages reach it as the singleton CameraPictures of Brelic.CameraPictures.
#include "../ScreenFixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace brelic::testing {

class CameraPictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static CameraPictures *create(QQmlEngine *, QJSEngine *)
    {
        static CameraPictures *instance = new CameraPictures;
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

    // 0 not determined, 1 restricted, 2 denied, 3 authorized; always true, for `active:` bindings.
    Q_INVOKABLE bool access(int status);
    Q_INVOKABLE QObject *find(QObject *root, const QString &name) const
    {
        return root ? root->findChild<QObject *>(name) : nullptr;
    }

private:
    CameraPictures();
    std::unique_ptr<ScreenFixture> m_fixture;
};

} // namespace brelic::testing
