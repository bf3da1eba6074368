#pragma once

// The app as a phone runs it, inside the test process: the profile where the
// `brelic` executable finds it (so a second launch reaches this window), the
// process-wide container, the instance that receives forwarded links, and the
// root view model with the real root view in a shown, active window.
#include "ScreenNames.h"
#include "App/AppContainer.h"
#include "App/Launch/AppLaunch.h"
#include "Device/Links/AppInstance.h"
#include "Support/TestBackend.h"
#include "UI/Root/RootViewModel.h"
#include "WindowDriver.h"

#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <functional>
#include <memory>

// Every QML module the app links; each journey is its own executable and
// includes this header once.
Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_RootPlugin)

namespace brelic::testing {

class AppUnderTest {
public:
    QTemporaryDir home;
    QString keptHome; // used instead of `home` when set: a profile that outlives the process
    AppPaths paths;
    AppContainer *container = nullptr;
    std::unique_ptr<AppInstance> instance;
    std::unique_ptr<LinkRouter> links;
    std::unique_ptr<RootViewModel> root;
    std::unique_ptr<QQuickView> view;
    std::unique_ptr<WindowDriver> ui;

    QString homePath() const { return keptHome.isEmpty() ? home.path() : keptHome; }
    QString dataHome() const { return QDir(homePath()).filePath(QStringLiteral("data")); }

    // Leaves Qt's test folders, so make any test-mode containers first.
    // `prepare` may add files to the profile before the container reads it.
    // Empty when the window is up, else what went wrong.
    QString start(const TestBackend &backend, const QString &profile,
                  const std::function<void(const AppPaths &)> &prepare = {})
    {
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_DATA_HOME", dataHome().toUtf8());
        QCoreApplication::setApplicationName(QStringLiteral("Brelic"));
        const auto found = AppPaths::forProfile(profile, backend.backendDir());
        if (!found)
            return QStringLiteral("no profile folder");
        paths = *found;
        backend.writeConfig(paths.configFiles.first());
        paths.picturesDir = QDir(homePath()).filePath(QStringLiteral("Pictures"));
        if (prepare)
            prepare(paths);

        QString error;
        container = AppContainer::setUpShared(paths, &error, TestBackend::cheapOptions());
        if (!container)
            return error;

        instance = std::make_unique<AppInstance>();
        if (!instance->listen(AppInstance::serverName(paths.profileDir, paths.backendDir)))
            return QStringLiteral("another instance holds the profile");
        links = std::make_unique<LinkRouter>(nullptr);
        QObject::connect(instance.get(), &AppInstance::linksReceived, links.get(), &LinkRouter::open);

        root = std::make_unique<RootViewModel>(container->services());
        view = std::make_unique<QQuickView>();
        if (!loadRootView(*view, *root))
            return QStringLiteral("the root view did not load");
        links->setRoot(root.get());
        ui = std::make_unique<WindowDriver>(view.get());
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return QStringLiteral("the window was not shown");
        view->requestActivate();
        if (!QTest::qWaitForWindowActive(view.get()))
            return QStringLiteral("the window did not become active");
        return {};
    }

    // The window goes before the view model it binds to.
    void stop()
    {
        ui.reset();
        view.reset();
        root.reset();
    }

    // Through the introduction's three pages to the sign-in screen.
    bool passIntroduction() const
    {
        for (int page = 0; page < 3; ++page) {
            if (!ui->tap(names::account::primaryButton))
                return false;
        }
        return phaseIs(RootViewModel::Phase::auth);
    }

    bool phaseIs(RootViewModel::Phase phase, int timeoutMs = 15000) const
    {
        return QTest::qWaitFor([&] { return root->phase() == phase; }, timeoutMs);
    }
};

} // namespace brelic::testing
