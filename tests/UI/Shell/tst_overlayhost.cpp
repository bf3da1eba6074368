// Qt Quick tests of the overlay host (the qml/ folder).
#include "Support/QuickSetup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)

BRELIC_QUICK_TEST_MAIN(overlayhost)
