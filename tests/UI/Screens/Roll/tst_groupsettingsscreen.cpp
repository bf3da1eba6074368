// Qt Quick tests of the roll settings screen and its dialogs (the
// qml/settings folder), over the real view model on a temporary backend.
#include "../ScreenFixtureHooks.h"
#include "SettingsFixture.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_RollPlugin)

struct Hooks : brelic::testing::ScreenFixtureHooks {
    void engine(QQmlEngine *engine) override
    {
        ScreenFixtureHooks::engine(engine);
        brelic::testing::registerSingleton<brelic::testing::SettingsFixture>("Brelic.SettingsFixture", "SettingsFixture");
    }
};

BRELIC_QUICK_TEST_MAIN_WITH(groupsettingsscreen, Hooks)
