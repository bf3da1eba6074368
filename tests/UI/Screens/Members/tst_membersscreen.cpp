// Qt Quick tests of the members screen (the qml/ folder), over
// their real view models on a temporary backend.
#include "../ScreenFixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_MembersPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(BRELIC_QML_DIR));
        brelic::testing::ScreenFixture::registerIn(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(membersscreen, Setup)

#include "tst_membersscreen.moc"
