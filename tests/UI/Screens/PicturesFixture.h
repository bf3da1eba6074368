#pragma once

// What every picture fixture singleton shares: one instance per process, shared
// by every page's engine, and a page's item found by its objectName.
#include <QObject>
#include <QQmlEngine>

namespace brelic::testing {

class PicturesFixture : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE QObject *find(QObject *root, const QString &name) const;

protected:
    PicturesFixture() = default;

    // The singleton factory of fixture type T; T befriends this class for its constructor.
    template <typename T> static T *shared()
    {
        static T *instance = new T;
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }
};

} // namespace brelic::testing
