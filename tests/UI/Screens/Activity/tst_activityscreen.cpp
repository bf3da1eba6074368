// Qt Quick tests of the activity feed and its rows (the qml/ folder), over a
// temporary backend whose process-wide container the screen's view model uses.
#include "Support/SeedHooks.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_ActivityPlugin)

BRELIC_QUICK_TEST_MAIN_WITH(activityscreen, brelic::testing::SeedHooks<>)
