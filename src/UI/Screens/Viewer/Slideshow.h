#pragma once

#include "UI/Screens/Viewer/CarouselViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The viewer's slideshow: while running, every interval it moves to the next
// photo, asks for older ones at the end of the list, and stops at the very
// end. It is the screen's child: it stops with it.
class Slideshow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brelic::ui::CarouselViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // The id of the photo on screen, as the screen keeps it.
    Q_PROPERTY(QString currentId READ currentId WRITE setCurrentId NOTIFY currentIdChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)

public:
    static constexpr int kInterval = 3500;

    struct Step {
        enum class Kind { wait, advance, loadOlder, end };
        Kind kind = Kind::wait;
        QString photoId; // advance: the next photo
        bool operator==(const Step &) const = default;
    };
    // What one tick does with the list as it is now.
    static Step nextStep(const CarouselUiState &state, const QString &currentId);

    explicit Slideshow(QObject *parent = nullptr);

    CarouselViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(CarouselViewModel *viewModel);
    bool running() const { return m_running; }
    void setRunning(bool running);
    QString currentId() const { return m_currentId; }
    void setCurrentId(const QString &id);
    int interval() const { return m_timer.interval(); }
    void setInterval(int ms);

signals:
    void viewModelChanged();
    void runningChanged();
    void currentIdChanged();
    void intervalChanged();
    // Running began: the bars hide.
    void started();
    // Show this photo next (animated).
    void advance(const QString &photoId);
    // The last photo with nothing more to load: running stops, the bars show.
    void reachedEnd();

private:
    void tick();

    QPointer<CarouselViewModel> m_viewModel;
    bool m_running = false;
    QString m_currentId;
    QTimer m_timer;
};

// Keeps the device from locking while set (the desktop has no auto-lock: it
// only records the wish).
class IdleTimer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled NOTIFY disabledChanged)

public:
    using QObject::QObject;
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled)
    {
        if (disabled == m_disabled)
            return;
        m_disabled = disabled;
        emit disabledChanged();
    }

signals:
    void disabledChanged();

private:
    bool m_disabled = false;
};

} // namespace brelic::ui
