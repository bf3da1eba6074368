// Qt Quick tests of the roll screen's header, bars and tiles (the qml/parts
// folder), driven by fixture values.
#include "Support/QuickSetup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_CameraPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_RollPlugin)

BRELIC_QUICK_TEST_MAIN(rollparts)
