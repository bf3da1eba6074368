#pragma once

#include "Device/PhotoPicking/PhotoLibraryModel.h"

#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The photo library's model as the picker sheet makes it: one per showing.
struct PhotoLibraryModelForeign {
    Q_GADGET
    QML_FOREIGN(brelic::PhotoLibraryModel)
    QML_NAMED_ELEMENT(PhotoLibraryModel)
};

} // namespace brelic::ui
