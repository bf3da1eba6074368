#pragma once

// Qt Quick test hooks for screens whose QML seeds the app-wide container
// itself: a temporary backend made once the application exists, and a
// Backend (a SeedBackend) over its container as the context property
// `backend` of every engine.
#include "Support/QuickSetup.h"
#include "Support/Seed.h"
#include "Support/TestBackend.h"

#include <QQmlContext>

#include <memory>

namespace brelic::testing {

template <typename Backend = SeedBackend>
struct SeedHooks : QuickHooks {
    void application() override { m_backend = std::make_unique<TestBackend>(); }
    void engine(QQmlEngine *engine) override
    {
        engine->rootContext()->setContextProperty(QStringLiteral("backend"),
                                                  new Backend(m_backend->sharedContainer(), engine));
    }

private:
    std::unique_ptr<TestBackend> m_backend;
};

} // namespace brelic::testing
