// Qt Quick tests of the design system's controls (the qml/ folder).
#include "Support/QuickSetup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)

BRELIC_QUICK_TEST_MAIN(controls)
