#pragma once

// Fixture for the camera pictures: the app-wide container on a temporary
// backend, with the profile's camera access set before each page loads its
// screen. Pages reach it as the singleton CameraPictures of Brelic.CameraPictures.
#include "../PicturesFixture.h"
#include "../ScreenFixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace brelic::testing {

class CameraPictures : public PicturesFixture {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static CameraPictures *create(QQmlEngine *, QJSEngine *) { return shared<CameraPictures>(); }

    // 0 not determined, 1 restricted, 2 denied, 3 authorized; always true, for `active:` bindings.
    Q_INVOKABLE bool access(int status);

private:
    friend class PicturesFixture;
    CameraPictures();
    std::unique_ptr<ScreenFixture> m_fixture;
};

} // namespace brelic::testing
