#pragma once

// Fixture for the viewer pictures: one roll of Maya's with uploaded photos,
// a caption, reactions and stars from other members. Pages reach it as the
// singleton ViewerPictures of Brelic.ViewerPictures.
#include "ViewerFixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace brelic::testing {

class ViewerPictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ViewerPictures *create(QQmlEngine *, QJSEngine *)
    {
        static ViewerPictures *instance = new ViewerPictures;
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

    // {id, photos}: made once per process.
    Q_INVOKABLE QVariantMap roll();
    Q_INVOKABLE QObject *find(QObject *root, const QString &name) const
    {
        return root ? root->findChild<QObject *>(name) : nullptr;
    }

private:
    ViewerPictures() = default;
    QVariantMap m_roll;
};

} // namespace brelic::testing
