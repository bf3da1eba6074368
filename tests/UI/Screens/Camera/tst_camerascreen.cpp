// Qt Quick tests of the camera screen and the QR scanner (the qml/camera folder),
// over the app-wide container on a temporary backend and the still-image camera.
#include "../ScreenFixtureHooks.h"
#include "UI/Screens/Camera/CameraTypes.h"

#include <QFileInfo>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_CameraPlugin)

// The profile's camera access, as the system would hold it.
class CameraTest : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *access READ access CONSTANT)
public:
    QObject *access() const { return &brelic::ui::cameraAccessFor(brelic::Services::instance()); }
    Q_INVOKABLE void setStatus(int status)
    {
        auto &access = brelic::ui::cameraAccessFor(brelic::Services::instance());
        access.closeSettings();
        access.setStatus(brelic::camera::AuthorizationStatus(status));
    }
    Q_INVOKABLE bool isCapture(const QUrl &url) const
    {
        const QFileInfo file(url.toLocalFile());
        return file.exists() && file.size() > 0 && file.fileName().startsWith(QStringLiteral("capture_"))
               && file.absolutePath() == QFileInfo(brelic::AppContainer::shared().capturesDir()).absoluteFilePath();
    }
    Q_INVOKABLE double now() const { return double(QDateTime::currentMSecsSinceEpoch()); }
};

struct Hooks : brelic::testing::ScreenFixtureHooks {
    void engine(QQmlEngine *engine) override
    {
        ScreenFixtureHooks::engine(engine);
        brelic::testing::registerSingleton<CameraTest>("Brelic.TestCamera", "CameraTest");
    }
};

BRELIC_QUICK_TEST_MAIN_WITH(camerascreen, Hooks)

#include "tst_camerascreen.moc"
