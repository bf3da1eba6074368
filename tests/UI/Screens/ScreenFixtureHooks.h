#pragma once

// Qt Quick test hooks of a screen test over the shared screen fixture; tests
// that register more derive and call these first.
#include "ScreenFixture.h"
#include "Support/QuickSetup.h"

namespace brelic::testing {

struct ScreenFixtureHooks : QuickHooks {
    void engine(QQmlEngine *engine) override { ScreenFixture::registerIn(engine); }
};

} // namespace brelic::testing
