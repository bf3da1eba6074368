// Qt Quick tests of the sign-in screen, the introduction and the tab bar
// (the qml/ folder), with the real view model over a temporary backend.
#include "Support/QuickSetup.h"
#include "Support/TestBackend.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_AccountPlugin)

struct Hooks : brelic::testing::QuickHooks {
    void application() override
    {
        m_backend = std::make_unique<brelic::testing::TestBackend>();
        m_backend->sharedContainer();
    }
    void engine(QQmlEngine *engine) override { engine->addImportPath(QStringLiteral("qrc:/")); }

private:
    std::unique_ptr<brelic::testing::TestBackend> m_backend;
};

BRELIC_QUICK_TEST_MAIN_WITH(accountscreens, Hooks)
