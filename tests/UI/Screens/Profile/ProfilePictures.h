#pragma once

// Fixture for the profile pictures: the app-wide container on a temporary
// backend, switched between accounts before each page loads its screen.
// Pages reach it as the singleton ProfilePictures of Brelic.ProfilePictures.
#include "../PicturesFixture.h"
#include "../ScreenFixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace brelic::testing {

class ProfilePictures : public PicturesFixture {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ProfilePictures *create(QQmlEngine *, QJSEngine *) { return shared<ProfilePictures>(); }

    // A permanent account named `name`; always true, for `active:` bindings.
    Q_INVOKABLE bool member(const QString &name);
    Q_INVOKABLE bool guest();
    // A permanent account whose profile document is gone.
    Q_INVOKABLE bool withoutDocument();

private:
    friend class PicturesFixture;
    ProfilePictures();
    QString signUp(const QString &name);

    std::unique_ptr<ScreenFixture> m_fixture;
    int m_count = 0;
};

} // namespace brelic::testing
