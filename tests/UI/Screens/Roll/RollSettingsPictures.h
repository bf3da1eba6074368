#pragma once

// Fixture data for the roll settings pictures: a temporary backend whose
// app-wide container is Maya's phone, with rolls seeded through the real
// repositories. Pages reach it as the singleton RollSettingsPictures of
// Brelic.RollSettingsPictures.
#include "../ScreenFixture.h"

#include <QQmlEngine>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brelic::testing {

class RollSettingsPictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // One backend per process, shared by every page's engine.
    static RollSettingsPictures *create(QQmlEngine *, QJSEngine *)
    {
        static RollSettingsPictures *instance = new RollSettingsPictures;
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

    // {mine, joined, quiet}: the ids and codes of the seeded rolls.
    Q_INVOKABLE QVariantMap rolls() const { return m_rolls; }
    Q_INVOKABLE QObject *find(QObject *root, const QString &name) const
    {
        return root ? root->findChild<QObject *>(name) : nullptr;
    }

private:
    RollSettingsPictures();

    std::unique_ptr<ScreenFixture> m_fixture;
    QVariantMap m_rolls;
};

} // namespace brelic::testing
