// Qt Quick tests of the home screen and its parts (the qml/ folder), over a
// temporary backend whose process-wide container the screen's view model uses.
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Support/SeedHooks.h"

#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_CameraPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_HomePlugin)

using namespace brelic;
using brelic::testing::sync;

// What the QML tests do to the shared container's account, rolls and queue.
class Backend : public brelic::testing::SeedBackend {
    Q_OBJECT
public:
    using SeedBackend::SeedBackend;

    // A failed upload of the signed-in person; its staged file does not exist.
    Q_INVOKABLE void addFailedUpload()
    {
        UploadRow row;
        row.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        row.groupId = QStringLiteral("g1");
        row.ownerUid = m_c.authRepository().currentUid().value_or(QString());
        row.localUri = QStringLiteral("file:///nonexistent/%1.jpg").arg(row.id);
        row.createdAt = 1;
        row.state = UploadState::failed;
        m_c.queueStore().upsert(row);
    }
};

BRELIC_QUICK_TEST_MAIN_WITH(homescreen, brelic::testing::SeedHooks<Backend>)

#include "tst_homescreen.moc"
