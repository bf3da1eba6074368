// Qt Quick tests of the roll screen (the qml/screen folder), over its real
// view model on a temporary backend.
#include "Support/QuickSetup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_CameraPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_RollPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_RollFixturePlugin)

BRELIC_QUICK_TEST_MAIN(groupscreen)
