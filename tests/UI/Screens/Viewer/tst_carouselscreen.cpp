// Qt Quick tests of the viewer (the qml/ folder), over the real view model
// on a temporary backend with uploaded photos.
#include "UI/Theme/Fonts.h"
#include "ViewerFixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_ViewerPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(BRELIC_QML_DIR));
        // The app's own faces, as the app registers them: text fields lay
        // out their lines with them.
        brelic::ui::Fonts::registerBundled();
        brelic::testing::ViewerFixture::registerIn(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(carouselscreen, Setup)

#include "tst_carouselscreen.moc"
