// Qt Quick tests of the roll settings screen and its dialogs (the qml/
// folder), over the real view model on a temporary backend.
#include "../ScreenFixture.h"
#include "SettingsFixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_RollPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(BRELIC_QML_DIR));
        brelic::testing::ScreenFixture::registerIn(engine);
        static auto *settings = new brelic::testing::SettingsFixture;
        qmlRegisterSingletonInstance("Brelic.SettingsFixture", 1, 0, "SettingsFixture", settings);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(groupsettingsscreen, Setup)

#include "tst_groupsettingsscreen.moc"
