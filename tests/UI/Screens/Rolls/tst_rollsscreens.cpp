// Qt Quick tests of the new-roll and join screens (the qml/ folder), over
// their real view models on a temporary backend.
#include "../ScreenFixtureHooks.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_CameraPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_RollsPlugin)

BRELIC_QUICK_TEST_MAIN_WITH(rollsscreens, brelic::testing::ScreenFixtureHooks)
