// Qt Quick tests of the camera flow and its review (the qml/flow folder),
// over the real view models on a temporary backend. Most tests send the camera
// screen's signals themselves; one goes through the viewfinder over the
// still-image camera.
#include "../ScreenFixtureHooks.h"
#include "FlowFiles.h"
#include "UI/Screens/Camera/CameraTypes.h"

#include <QtQml/qqmlextensionplugin.h>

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

struct Hooks : brelic::testing::ScreenFixtureHooks {
    void engine(QQmlEngine *engine) override
    {
        ScreenFixtureHooks::engine(engine);
        brelic::testing::registerSingleton<brelic::testing::FlowFiles>("Brelic.TestFlowFiles", "FlowFiles");
        brelic::testing::registerSingleton<CameraAccessSwitch>("Brelic.TestCameraAccess", "CameraAccess");
    }
};

BRELIC_QUICK_TEST_MAIN_WITH(cameraflow, Hooks)

#include "tst_cameraflow.moc"
