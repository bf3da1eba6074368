#pragma once

// Fixture for the viewer pictures: one roll of Maya's with uploaded photos,
// a caption, reactions and stars from other members. Pages reach it as the
// singleton ViewerPictures of Brelic.ViewerPictures.
#include "../PicturesFixture.h"
#include "ViewerFixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace brelic::testing {

class ViewerPictures : public PicturesFixture {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ViewerPictures *create(QQmlEngine *, QJSEngine *) { return shared<ViewerPictures>(); }

    // {id, photos}: made once per process.
    Q_INVOKABLE QVariantMap roll();

private:
    friend class PicturesFixture;
    ViewerPictures() = default;
    QVariantMap m_roll;
};

} // namespace brelic::testing
