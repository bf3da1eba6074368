#pragma once

#include "UI/Root/RootViewModel.h"

#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The root view model as QML sees it: made once at start, never in QML.
struct RootViewModelForeign {
    Q_GADGET
    QML_FOREIGN(brelic::RootViewModel)
    QML_NAMED_ELEMENT(RootViewModel)
    QML_UNCREATABLE("The root view model is made once, at start")
};

} // namespace brelic::ui
