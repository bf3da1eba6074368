// Qt Quick tests of the camera screen and the QR scanner (the qml/ folder),
// over the app-wide container on a temporary backend and the still-image camera.
#include "../ScreenFixture.h"
#include "UI/Screens/Camera/CameraTypes.h"

#include <QFileInfo>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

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

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(BRELIC_QML_DIR));
        brelic::testing::ScreenFixture::registerIn(engine);
        static CameraTest *helper = new CameraTest;
        qmlRegisterSingletonInstance("Brelic.TestCamera", 1, 0, "CameraTest", helper);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(camerascreen, Setup)

#include "tst_camerascreen.moc"
