// Qt Quick tests of the roll screen's header, bars and tiles (the qml/parts
// folder), driven by fixture values.
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_CameraPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_RollPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral(BRELIC_QML_DIR)); }
};

QUICK_TEST_MAIN_WITH_SETUP(rollparts, Setup)

#include "tst_rollparts.moc"
