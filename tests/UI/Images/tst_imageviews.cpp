// The image views and avatars in QML, against the real shared image loader and a
// loopback HTTP server.

#include "Support/QuickSetup.h"
#include "Images/TestImageServer.h"

#include "Images/ImageLoader.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)

// What the QML tests ask of their surroundings: addresses on the server, and
// image files inside and outside the folders local views may read.
class Fixtures : public QObject {
    Q_OBJECT
public:
    explicit Fixtures(const QString &root) : m_root(root)
    {
        m_server.serve(QStringLiteral("/photo.jpg"),
                       TestImageServer::encode(TestImageServer::picture(800, 600), "jpeg"));
        m_server.serve(QStringLiteral("/avatar.png"),
                       TestImageServer::encode(TestImageServer::picture(400, 400, QColor(40, 90, 160)), "png"));
        m_server.neverAnswer(QStringLiteral("/slow.jpg"));
    }

    QString appFolder() const { return QDir(m_root).filePath(QStringLiteral("app")); }

    // Every call gives a new address for the same picture, so no cache answers it.
    Q_INVOKABLE QString url(const QString &path)
    {
        return m_server.url(path).toString() + QStringLiteral("?n=") + QString::number(++m_counter);
    }
    // Requests for exactly this address, or for a path under any query.
    Q_INVOKABLE int requests(const QString &address) const
    {
        return address.contains(QLatin1Char('?')) ? m_server.requests(address)
                                                  : m_server.requestsIgnoringQuery(address);
    }
    Q_INVOKABLE QString localFile(int width, int height, bool inside)
    {
        const QString folder = inside ? appFolder() : QDir(m_root).filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("f%1.jpg").arg(++m_counter));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(TestImageServer::encode(TestImageServer::picture(width, height), "jpeg"));
        return QUrl::fromLocalFile(path).toString();
    }

private:
    QString m_root;
    TestImageServer m_server;
    int m_counter = 0;
};

struct Hooks : brelic::testing::QuickHooks {
    void application() override
    {
        m_fixtures = std::make_unique<Fixtures>(m_dir.path());
        brelic::ImageLoaderSettings settings;
        settings.memoryBytes = 64 << 20;
        settings.diskBytes = 64 << 20;
        settings.diskFolder = m_dir.filePath(QStringLiteral("disk"));
        settings.localRoots = {m_fixtures->appFolder()};
        QDir().mkpath(m_fixtures->appFolder());
        brelic::ImageLoader::configureShared(settings);
    }
    void engine(QQmlEngine *engine) override
    {
        engine->rootContext()->setContextProperty(QStringLiteral("fixtures"), m_fixtures.get());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Fixtures> m_fixtures;
};

BRELIC_QUICK_TEST_MAIN_WITH(tst_imageviews, Hooks)

#include "tst_imageviews.moc"
