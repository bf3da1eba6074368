// The viewer picture fixture, linked into the pictures tool.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ViewerPicturesPlugin)
