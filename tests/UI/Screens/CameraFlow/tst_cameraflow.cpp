// Qt Quick tests of the camera flow and its review (the qml/ folder), over
// the real view models on a temporary backend. The camera screen has no
// camera here: the tests send its signals themselves.
#include "../ScreenFixture.h"
#include "FlowFiles.h"
#include "StillCamera.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_CameraPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(BRELIC_QML_DIR));
        brelic::testing::ScreenFixture::registerIn(engine);
        static auto *files = new brelic::testing::FlowFiles;
        qmlRegisterSingletonInstance("Brelic.TestFlowFiles", 1, 0, "FlowFiles", files);
        static auto *camera = new brelic::testing::StillCamera;
        qmlRegisterSingletonInstance("Brelic.TestStillCamera", 1, 0, "StillCamera", camera);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(cameraflow, Setup)

#include "tst_cameraflow.moc"
