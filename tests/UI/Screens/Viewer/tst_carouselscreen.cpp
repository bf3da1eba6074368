// Qt Quick tests of the viewer (the qml/ folder), over the real view model
// on a temporary backend with uploaded photos.
#include "Support/QuickSetup.h"
#include "UI/Theme/Fonts.h"
#include "ViewerFixture.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_ViewerPlugin)

struct Hooks : brelic::testing::QuickHooks {
    void engine(QQmlEngine *engine) override
    {
        // The app's own faces, as the app registers them: text fields lay
        // out their lines with them.
        brelic::ui::Fonts::registerBundled();
        brelic::testing::ViewerFixture::registerIn(engine);
    }
};

BRELIC_QUICK_TEST_MAIN_WITH(carouselscreen, Hooks)
