/*
 * Turns window and application state into one phase and signals it when it differs from the last
 * one. The Qt signals all lead to update, which works the phase out from scratch, so report can
 * drop the repeats that one change causes.
 */
#include "Device/Scene/ScenePhase.h"

#include <QGuiApplication>

namespace brelic {

void ScenePhaseSource::report(ScenePhase phase)
{
    if (!m_started) {
        m_started = true;
        m_phase = phase;
        return;
    }
    if (phase == m_phase)
        return;
    // Stored before the signal, so that phase() already agrees with it in a slot.
    m_phase = phase;
    emit changed(phase);
}

WindowScenePhase::WindowScenePhase(QWindow *window, QObject *parent) : ScenePhaseSource(parent), m_window(window)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &WindowScenePhase::update);
    if (window) {
        connect(window, &QWindow::visibilityChanged, this, &WindowScenePhase::update);
        connect(window, &QWindow::activeChanged, this, &WindowScenePhase::update);
    }
    update(); // the starting phase, never sent
}

ScenePhase WindowScenePhase::phaseOf(Qt::ApplicationState state, QWindow::Visibility visibility, bool exposed)
{
    if (visibility == QWindow::Hidden || visibility == QWindow::Minimized || !exposed
        || state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
        return ScenePhase::background;
    if (state == Qt::ApplicationInactive)
        return ScenePhase::inactive;
    return ScenePhase::active;
}

void WindowScenePhase::update()
{
    // Null once the window is destroyed or when none was given; both read as hidden, hence
    // background.
    const QWindow *window = m_window.data();
    report(phaseOf(QGuiApplication::applicationState(), window ? window->visibility() : QWindow::Hidden,
                   window && window->isVisible()));
}

} // namespace brelic
