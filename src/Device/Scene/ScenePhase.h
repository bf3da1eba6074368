#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace brelic {

enum class ScenePhase { active, inactive, background };

// The phase of the app's one window: background while it is minimised or
// hidden (or the application is hidden), inactive while it is shown but not
// focused, active otherwise. `changed` is sent for each later change only,
// never for the phase the source starts with.
class ScenePhaseSource : public QObject {
    Q_OBJECT
public:
    explicit ScenePhaseSource(QObject *parent = nullptr) : QObject(parent) {}
    ScenePhase phase() const { return m_phase; }

signals:
    void changed(ScenePhase phase);

protected:
    // Subclasses report what they see; only a real change is sent.
    void report(ScenePhase phase);

private:
    ScenePhase m_phase = ScenePhase::active;
    bool m_started = false;
};

// The phase read off a window and the application state.
class WindowScenePhase final : public ScenePhaseSource {
    Q_OBJECT
public:
    explicit WindowScenePhase(QWindow *window, QObject *parent = nullptr);

    static ScenePhase phaseOf(Qt::ApplicationState state, QWindow::Visibility visibility, bool exposed);

private:
    void update();
    QPointer<QWindow> m_window;
};

} // namespace brelic
