#pragma once

// Fixture data for the screen pictures: a temporary backend whose app-wide
// container is Maya's phone, with rolls seeded through the real repositories.
// Pages reach it as the singleton ScreenPictures of Brelic.ScreenPictures.
#include "../PicturesFixture.h"
#include "../ScreenFixture.h"

#include <QQmlEngine>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brelic::testing {

class ScreenPictures : public PicturesFixture {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ScreenPictures *create(QQmlEngine *, QJSEngine *) { return shared<ScreenPictures>(); }

    // {ready, otherRoll, myRoll, joinedRoll}: ids and codes of the seeded rolls.
    Q_INVOKABLE QVariantMap rolls() const { return m_rolls; }
    Q_INVOKABLE bool signedIn(bool in);

private:
    friend class PicturesFixture;
    ScreenPictures();

    std::unique_ptr<ScreenFixture> m_fixture;
    QVariantMap m_rolls;
    bool m_in = true;
};

} // namespace brelic::testing
