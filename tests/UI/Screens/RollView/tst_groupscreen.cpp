// Qt Quick tests of the roll screen (the qml/screen folder), over its real
// view model on a temporary backend.
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_CameraPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_RollPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_RollFixturePlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral(BRELIC_QML_DIR)); }
};

QUICK_TEST_MAIN_WITH_SETUP(groupscreen, Setup)

#include "tst_groupscreen.moc"
