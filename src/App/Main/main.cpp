// The process entry: one window per device profile and backend folder, the
// composition root, links opened from outside and the upload scheduler's kicks.
#include "App/AppContainer.h"
#include "App/Launch/AppLaunch.h"
#include "Data/Upload/Worker/UploadScheduler.h"
#include "Backend/GoogleSignIn/GoogleSignInClient.h"
#include "Device/Links/AppInstance.h"
#include "Device/Scene/ScenePhase.h"
#include "UI/Root/RootViewModel.h"
#include "UI/Theme/Colors.h"
#include "UI/Theme/Fonts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_RootPlugin)

using namespace brelic;

namespace {

// Everything the platform draws for the app (pickers, sheets) is dark.
void useDarkAppearance(QGuiApplication &app)
{
    QPalette palette;
    const QColor ink = ui::Colors::Ink;
    const QColor raised = ui::Colors::Raised;
    const QColor ivory = ui::Colors::Ivory;
    palette.setColor(QPalette::Window, ink);
    palette.setColor(QPalette::WindowText, ivory);
    palette.setColor(QPalette::Base, raised);
    palette.setColor(QPalette::AlternateBase, ui::Colors::Surface);
    palette.setColor(QPalette::Text, ivory);
    palette.setColor(QPalette::Button, raised);
    palette.setColor(QPalette::ButtonText, ivory);
    palette.setColor(QPalette::Highlight, ui::Colors::Gold);
    palette.setColor(QPalette::HighlightedText, ui::Colors::OnGold);
    palette.setColor(QPalette::PlaceholderText, ui::Colors::Muted);
    app.setPalette(palette);
}

// For bench/Startup only: with BRELIC_EXIT_AFTER_FIRST_FRAME=1 the app prints
// how long each launch step took, in ms since main(), and quits once its first
// frame is on screen; with =cards it goes on to the first frame that shows a
// roll card (a signed-in person's rolls) and quits then.
struct StartupMarks {
    bool untilCards = qgetenv("BRELIC_EXIT_AFTER_FIRST_FRAME") == "cards";
    bool enabled = qEnvironmentVariableIntValue("BRELIC_EXIT_AFTER_FIRST_FRAME") == 1 || untilCards;
    QElapsedTimer sinceMain;
    QString line;
    void print() const { QTextStream(stdout) << "brelic-startup" << line << Qt::endl; }
    void mark(const char *step)
    {
        if (enabled)
            line += QStringLiteral(" %1=%2").arg(QLatin1String(step)).arg(sinceMain.nsecsElapsed() / 1e6, 0, 'f', 1);
    }
};

constexpr char kUsage[] = R"(usage: brelic [--profile NAME] [--backend DIR] [URL...]

Opens Brelic's window for one device profile on one backend folder.

  --profile NAME  the device profile (default "default"): its own session,
                  upload queue and caches; one window runs per profile
  --backend DIR   the folder that plays the hosted services (accounts,
                  documents, objects); default $BRELIC_BACKEND, else
                  ~/.local/share/brelic/backend
  URL...          links to open: https://brelic.app/join/CODE, quor://group/ID;
                  a window already open for the profile takes them over
  -h, --help      show this text
  --version       show the version
)";

// Answered before the application object exists, so that they need no display.
std::optional<int> answerHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (!std::strcmp(argument, "--"))
            break;
        if (!std::strcmp(argument, "--profile") || !std::strcmp(argument, "--backend"))
            ++i; // its value, whatever it reads
        else if (!std::strcmp(argument, "--help") || !std::strcmp(argument, "-h"))
            return std::fputs(kUsage, stdout) < 0 ? 1 : 0;
        else if (!std::strcmp(argument, "--version"))
            return std::printf("brelic %s\n", BRELIC_VERSION) < 0 ? 1 : 0;
    }
    return std::nullopt;
}

// Whether a roll card (objectName "rollCard_...") is visible at some opacity.
bool anyRollCardShown(QQuickItem *item, qreal opacity = 1)
{
    if (!item->isVisible())
        return false;
    opacity *= item->opacity();
    if (opacity <= 0)
        return false;
    if (item->objectName().startsWith(QLatin1String("rollCard_")))
        return true;
    const auto children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [opacity](QQuickItem *child) { return anyRollCardShown(child, opacity); });
}

} // namespace

int main(int argc, char *argv[])
{
    if (const auto answered = answerHelpOrVersion(argc, argv))
        return *answered;
    StartupMarks startup;
    startup.sinceMain.start();
    QGuiApplication app(argc, argv);
    startup.mark("app");
    QGuiApplication::setApplicationName(QStringLiteral("Brelic"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Brelic"));
    QGuiApplication::setDesktopFileName(QStringLiteral("brelic"));
    QTextStream err(stderr);

    QString error;
    const auto options = LaunchOptions::parse(QGuiApplication::arguments(), &error);
    if (!options) {
        err << error << Qt::endl;
        return 2;
    }
    const auto paths = AppPaths::forProfile(options->profile, options->backendDir);
    if (!paths) {
        err << "brelic: the profile name must be a plain folder name" << Qt::endl;
        return 2;
    }

    // One window per profile and backend: a later launch hands over its links.
    const QString instanceName = AppInstance::serverName(paths->profileDir, paths->backendDir);
    if (AppInstance::forward(instanceName, options->links, 1500))
        return 0;
    AppInstance instance;
    if (!instance.listen(instanceName)) {
        if (AppInstance::forward(instanceName, options->links))
            return 0;
        err << "brelic: could not take over links for this profile; opened links will not reach this window"
            << Qt::endl;
    }

    // Launch step: the composition root, then the background task's handler.
    AppContainer *container = AppContainer::setUpShared(*paths, &error);
    if (!container) {
        err << "brelic: " << error << Qt::endl;
        return 1;
    }
    container->uploadScheduler().registerBackgroundTask();
    startup.mark("container");

    google::GoogleSignInClient *google = &container->googleSignIn();
    LinkRouter links([google](const QString &link) { return google->handle(QUrl(link)); });
    links.open(options->links);
    QObject::connect(&instance, &AppInstance::linksReceived, &links, &LinkRouter::open);

    ui::Fonts::registerBundled();
    useDarkAppearance(app);
    startup.mark("fonts");
    // Declared before the window so that it outlives the window's bindings to it.
    std::unique_ptr<RootViewModel> root;
    QQuickView view;
    QObject::connect(view.engine(), &QQmlEngine::quit, &app, &QGuiApplication::quit);

    // The root view model is made with the window's content and lives as long as the app.
    root = std::make_unique<RootViewModel>(container->services());
    if (!loadRootView(view, *root)) {
        err << "brelic: the window could not be built" << Qt::endl;
        return 1;
    }
    links.setRoot(root.get());
    startup.mark("qml");
    if (startup.enabled && !startup.untilCards) {
        QObject::connect(
            &view, &QQuickWindow::frameSwapped, &app,
            [&startup] {
                startup.mark("frame");
                startup.print();
                QCoreApplication::exit(0);
            },
            Qt::SingleShotConnection);
    } else if (startup.untilCards) {
        // Marks the first frame, then the first one whose scene held a roll
        // card drawn with some opacity (checked as the frame is synced).
        auto cardShown = std::make_shared<std::atomic<bool>>(false);
        QObject::connect(&view, &QQuickWindow::afterAnimating, &app, [&view, cardShown] {
            if (!cardShown->load() && anyRollCardShown(view.contentItem()))
                cardShown->store(true);
        });
        QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&startup, cardShown, first = true]() mutable {
            if (first) {
                first = false;
                startup.mark("frame");
            }
            if (!cardShown->load())
                return;
            startup.mark("cards");
            startup.print();
            QCoreApplication::exit(0);
        });
    }
    // A later launch also brings the window forward.
    QObject::connect(&instance, &AppInstance::linksReceived, &view, [&view] {
        view.showNormal();
        view.raise();
        view.requestActivate();
    });

    view.show();
    WindowScenePhase phase(&view);
    ScenePhaseHook::forScheduler(phase, container->uploadScheduler(), &app);

    return QGuiApplication::exec();
}
