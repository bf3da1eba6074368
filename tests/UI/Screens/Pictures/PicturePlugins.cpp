// The picture fixtures, linked into the pictures tool (the screens themselves
// come with every screen module).
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ScreenPicturesPlugin)
