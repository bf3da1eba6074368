#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSize>

#include <atomic>
#include <mutex>

namespace brelic::camera {

// What a preview shows of a capture session: its latest frame, on the GUI
// thread. Frames offered faster than the GUI takes them are dropped.
class CameraSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY frameChanged)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY frameChanged)

public:
    explicit CameraSession(QObject *parent = nullptr);

    QImage frame() const { return m_frame; }
    QSize frameSize() const { return m_frame.size(); }
    int frameCount() const { return m_count; }

    // From any thread.
    void offer(const QImage &frame);
    void clear();

signals:
    void frameChanged();

private:
    QImage m_frame;
    int m_count = 0;
    std::atomic<bool> m_queued{false};
    QImage m_next;
    std::mutex m_lock;
};

// A view of a session that can turn its own coordinates into the camera's
// point of interest (0..1 across the picture).
class PreviewLayer {
public:
    virtual ~PreviewLayer() = default;
    virtual QPointF captureDevicePointOfInterest(QPointF layerPoint) const = 0;
};

} // namespace brelic::camera
