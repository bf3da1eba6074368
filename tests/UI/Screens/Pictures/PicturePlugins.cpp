// The screen modules and their picture fixtures, linked into the pictures tool.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_Screens_InterimPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_RollsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_MembersPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ScreenPicturesPlugin)
