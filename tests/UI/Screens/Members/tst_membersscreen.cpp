// Qt Quick tests of the members screen (the qml/ folder), over
// their real view models on a temporary backend.
#include "../ScreenFixtureHooks.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_MembersPlugin)

BRELIC_QUICK_TEST_MAIN_WITH(membersscreen, brelic::testing::ScreenFixtureHooks)
