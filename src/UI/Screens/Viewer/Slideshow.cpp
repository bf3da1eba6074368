/*
 * Drives the slideshow from a repeating timer: each tick asks nextStep() what to do with the view
 * model's current list, then emits a signal or loads older photos. It does not move m_currentId
 * itself; the screen must answer advance by writing currentId back, or the next tick picks the
 * same photo again.
 */
#include "UI/Screens/Viewer/Slideshow.h"

namespace brelic::ui {

Slideshow::Step Slideshow::nextStep(const CarouselUiState &state, const QString &currentId)
{
    // An empty or unlisted id gives the default step, wait. With five photos, index 2 advances to
    // index 3, while index 4 loads older ones or ends.
    const int at = currentId.isEmpty() ? -1 : state.indexOf(currentId);
    if (at < 0)
        return {};
    if (at + 1 < state.count())
        return {Step::Kind::advance, state.photos.at(at + 1).id};
    return {state.hasMoreToLoad ? Step::Kind::loadOlder : Step::Kind::end, {}};
}

Slideshow::Slideshow(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kInterval);
    connect(&m_timer, &QTimer::timeout, this, &Slideshow::tick);
}

void Slideshow::setViewModel(CarouselViewModel *viewModel)
{
    if (viewModel == m_viewModel)
        return;
    m_viewModel = viewModel;
    emit viewModelChanged();
}

void Slideshow::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    // A change starts the wait afresh.
    m_timer.stop();
    emit runningChanged();
    // Tested again because a handler of runningChanged may already have switched it off.
    if (!m_running)
        return;
    m_timer.start();
    emit started();
}

void Slideshow::setCurrentId(const QString &id)
{
    if (id == m_currentId)
        return;
    // The timer is left alone, so a page turned by hand gets only the rest of the current wait.
    m_currentId = id;
    emit currentIdChanged();
}

void Slideshow::setInterval(int ms)
{
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    emit intervalChanged();
}

void Slideshow::tick()
{
    // m_viewModel is a QPointer and turns null when the view model is destroyed.
    if (!m_running || !m_viewModel)
        return;
    const Step step = nextStep(m_viewModel->state(), m_currentId);
    switch (step.kind) {
    case Step::Kind::wait:
        return;
    case Step::Kind::advance:
        emit advance(step.photoId);
        return;
    case Step::Kind::loadOlder:
        // The timer keeps running, so this repeats each tick until the list grows or hasMoreToLoad
        // turns false.
        m_viewModel->loadOlder();
        return;
    case Step::Kind::end:
        m_timer.stop();
        emit reachedEnd();
        return;
    }
}

} // namespace brelic::ui
