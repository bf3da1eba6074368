#pragma once

// Fixture data for the roll settings pictures: a temporary backend whose
// app-wide container is Maya's phone, with rolls seeded through the real
// repositories. Pages reach it as the singleton RollSettingsPictures of
// Brelic.RollSettingsPictures.
#include "../PicturesFixture.h"
#include "../ScreenFixture.h"

#include <QQmlEngine>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brelic::testing {

class RollSettingsPictures : public PicturesFixture {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static RollSettingsPictures *create(QQmlEngine *, QJSEngine *) { return shared<RollSettingsPictures>(); }

    // {mine, joined, quiet}: the ids and codes of the seeded rolls.
    Q_INVOKABLE QVariantMap rolls() const { return m_rolls; }

private:
    friend class PicturesFixture;
    RollSettingsPictures();

    std::unique_ptr<ScreenFixture> m_fixture;
    QVariantMap m_rolls;
};

} // namespace brelic::testing
