// Qt Quick tests of the activity feed and its rows (the qml/ folder), over a
// temporary backend whose process-wide container the screen's view model uses.
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Support/Seed.h"
#include "Support/TestBackend.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_ActivityPlugin)

using namespace brelic;
using brelic::testing::sync;

using Backend = brelic::testing::SeedBackend;

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { m_backend = std::make_unique<testing::TestBackend>(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(BRELIC_QML_DIR));
        AppContainer &container = m_backend->sharedContainer();
        engine->rootContext()->setContextProperty(QStringLiteral("backend"), new Backend(container, engine));
    }

private:
    std::unique_ptr<testing::TestBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(activityscreen, Setup)

#include "tst_activityscreen.moc"

