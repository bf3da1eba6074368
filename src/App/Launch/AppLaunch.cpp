/*
 * Covers the steps between the process entry and a running window. The command line becomes
 * LaunchOptions, and loadRootView() fills the window with the QML scene bound to the root view
 * model. LinkRouter holds opened links until setRoot() supplies that view model, then passes them
 * on directly. ScenePhaseHook turns later phase changes of the window into calls on the upload
 * scheduler.
 */
#include "App/Launch/AppLaunch.h"

#include "Data/Upload/Worker/UploadScheduler.h"
#include "UI/Root/RootViewModel.h"
#include "UI/Theme/Colors.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickView>
#include <QStandardPaths>
#include <QUrl>

namespace brelic {

QString LaunchOptions::defaultBackendDir()
{
    const QString fromEnvironment = qEnvironmentVariable("BRELIC_BACKEND");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("brelic/backend"));
}

std::optional<LaunchOptions> LaunchOptions::parse(const QStringList &arguments, QString *error)
{
    LaunchOptions options;
    const auto fail = [error](const QString &why) -> std::optional<LaunchOptions> {
        if (error)
            *error = why + QStringLiteral("\nusage: brelic [--profile NAME] [--backend DIR] [URL...]");
        return std::nullopt;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Reads an option's value in either spelling. "--profile=work" yields the text from
        // position 10 (nine characters of name plus the equals sign), "work". With "--profile
        // work" the next argument is taken and i moves past it, so the loop does not read it again
        // as a link. An option that comes last without a value yields none.
        const auto value = [&](const QString &name) -> std::optional<QString> {
            if (argument.startsWith(name + QLatin1Char('=')))
                return argument.mid(name.size() + 1);
            if (argument == name && i + 1 < arguments.size())
                return arguments.at(++i);
            return std::nullopt;
        };
        if (argument == QLatin1String("--profile") || argument.startsWith(QLatin1String("--profile="))) {
            const auto profile = value(QStringLiteral("--profile"));
            if (!profile || profile->isEmpty())
                return fail(QStringLiteral("--profile needs a name"));
            options.profile = *profile;
        } else if (argument == QLatin1String("--backend") || argument.startsWith(QLatin1String("--backend="))) {
            const auto backend = value(QStringLiteral("--backend"));
            if (!backend || backend->isEmpty())
                return fail(QStringLiteral("--backend needs a folder"));
            options.backendDir = *backend;
        } else if (argument == QLatin1String("--")) {
            // After a bare "--" the remaining arguments are links, even those that begin with
            // dashes.
            options.links.append(arguments.mid(i + 1));
            break;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option ") + argument);
        } else {
            options.links.append(argument);
        }
    }
    // Still empty only when --backend was not given, since an empty value was refused above.
    if (options.backendDir.isEmpty())
        options.backendDir = defaultBackendDir();
    options.backendDir = QDir(options.backendDir).absolutePath();
    return options;
}

bool loadRootView(QQuickView &view, RootViewModel &root)
{
    view.setTitle(QStringLiteral("Brelic"));
    view.setColor(ui::Colors::Ink);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(390, 844);
    // Our QML modules are built into the binary under qrc:/<URI>.
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    // Must come before setSource(), which creates the root object and gives it these properties as
    // it does so.
    view.setInitialProperties({{QStringLiteral("root"), QVariant::fromValue(&root)}});
    view.setSource(QUrl(QStringLiteral("qrc:/Brelic/Root/RootView.qml")));
    return view.status() == QQuickView::Ready;
}

LinkRouter::LinkRouter(GoogleHandler google, QObject *parent) : QObject(parent), m_google(std::move(google)) {}

void LinkRouter::open(const QStringList &links)
{
    for (const QString &link : links) {
        if (m_root)
            route(link);
        else
            m_waiting.append(link);
    }
}

// Null puts the router back to holding links and leaves those already waiting in place. m_root is
// set before the replay because route() uses it.
void LinkRouter::setRoot(RootViewModel *root)
{
    m_root = root;
    if (!root)
        return;
    // The list is emptied before the first link is handled, so no link is delivered twice if
    // handling one leads back into this class.
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &link : waiting)
        route(link);
}

// Needs m_root to be set; both callers see to that. An empty Google handler is skipped.
void LinkRouter::route(const QString &link)
{
    if (m_google && m_google(link))
        return;
    m_root->handleLink(link);
}

ScenePhaseHook::ScenePhaseHook(ScenePhaseSource &source, std::function<void()> onBackground,
                               std::function<void()> onActive, QObject *parent)
    : QObject(parent)
{
    // Using this as the context ends the connection with the hook. Phases other than background
    // and active do nothing. Both callbacks must hold a function, as calling an empty
    // std::function throws.
    connect(&source, &ScenePhaseSource::changed, this,
            [onBackground = std::move(onBackground), onActive = std::move(onActive)](ScenePhase phase) {
                if (phase == ScenePhase::background)
                    onBackground();
                else if (phase == ScenePhase::active)
                    onActive();
            });
}

ScenePhaseHook *ScenePhaseHook::forScheduler(ScenePhaseSource &source, UploadScheduler &scheduler, QObject *parent)
{
    // The callbacks keep this plain pointer, so the scheduler must exist as long as the hook can
    // still receive a change.
    UploadScheduler *s = &scheduler;
    return new ScenePhaseHook(
        source, [s] { s->scheduleBackgroundProcessingIfNeeded(); }, [s] { s->startIfNeeded(); }, parent);
}

} // namespace brelic
