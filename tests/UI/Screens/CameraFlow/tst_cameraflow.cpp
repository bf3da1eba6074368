// Qt Quick tests of the camera flow and its review (the qml/ folder), over
// the real view models on a temporary backend. Most tests send the camera
// screen's signals themselves; one goes through the viewfinder over the
// still-image camera.
#include "../ScreenFixture.h"
#include "FlowFiles.h"
#include "UI/Screens/Camera/CameraTypes.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_CameraPlugin)

// The profile's camera access, as the system would hold it; the viewfinder
// then runs over the still-image camera this machine has instead of one.
class CameraAccessSwitch : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void grant(bool granted)
    {
        auto &access = brelic::ui::cameraAccessFor(brelic::Services::instance());
        access.setStatus(granted ? brelic::camera::AuthorizationStatus::authorized
                                 : brelic::camera::AuthorizationStatus::notDetermined);
    }
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(BRELIC_QML_DIR));
        brelic::testing::ScreenFixture::registerIn(engine);
        static auto *files = new brelic::testing::FlowFiles;
        qmlRegisterSingletonInstance("Brelic.TestFlowFiles", 1, 0, "FlowFiles", files);
        static auto *access = new CameraAccessSwitch;
        qmlRegisterSingletonInstance("Brelic.TestCameraAccess", 1, 0, "CameraAccess", access);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(cameraflow, Setup)

#include "tst_cameraflow.moc"
