// Qt Quick tests of the sign-in screen, the introduction and the tab bar
// (the qml/ folder), with the real view model over a temporary backend.
#include "Support/TestBackend.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_AccountPlugin)

class Setup : public QObject {
    Q_OBJECT
    std::unique_ptr<brelic::testing::TestBackend> m_backend;

public slots:
    void applicationAvailable()
    {
        m_backend = std::make_unique<brelic::testing::TestBackend>();
        m_backend->sharedContainer();
    }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(accountscreens, Setup)

#include "tst_accountscreens.moc"
