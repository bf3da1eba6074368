#pragma once

#include "Device/Scene/ScenePhase.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QQuickView;

namespace brelic {

class RootViewModel;
class UploadScheduler;

// What the command line asks for: brelic [--profile NAME] [--backend DIR] [URL...]
struct LaunchOptions {
    QString profile = QStringLiteral("default");
    QString backendDir;
    QStringList links;

    // The backend folder defaults to $BRELIC_BACKEND, else the user's data
    // folder. None (and error set) for an unusable command line.
    static std::optional<LaunchOptions> parse(const QStringList &arguments, QString *error);
    static QString defaultBackendDir();
};

// The window's content: the root view over `root`, at phone size, on Ink,
// from the QML modules built into the binary. False when it did not load.
bool loadRootView(QQuickView &view, RootViewModel &root);

// Every link opened from outside goes through here: first to the Google
// sign-in client (its own redirects stop there), then to the root view model.
// Links that arrive before the root view model exists wait for it, in order.
class LinkRouter : public QObject {
    Q_OBJECT
public:
    using GoogleHandler = std::function<bool(const QString &link)>;

    explicit LinkRouter(GoogleHandler google, QObject *parent = nullptr);

    void open(const QStringList &links);
    void setRoot(RootViewModel *root);
    int waiting() const { return static_cast<int>(m_waiting.size()); }

private:
    void route(const QString &link);

    GoogleHandler m_google;
    QPointer<RootViewModel> m_root;
    QStringList m_waiting;
};

// Kicks the upload scheduler as the window comes and goes: background asks
// for background time, active starts the drain if none runs. Only changes
// count, never the phase the window starts in.
class ScenePhaseHook : public QObject {
    Q_OBJECT
public:
    ScenePhaseHook(ScenePhaseSource &source, std::function<void()> onBackground, std::function<void()> onActive,
                   QObject *parent = nullptr);
    static ScenePhaseHook *forScheduler(ScenePhaseSource &source, UploadScheduler &scheduler, QObject *parent);
};

} // namespace brelic
