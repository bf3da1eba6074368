#pragma once

#include "Device/Camera/CameraBackend.h"
#include "Device/Camera/CameraSession.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace brelic::camera {

// The QR scanner's own capture session on the back camera. Configuration,
// start, stop and the reading of frames run on a thread of its own
// ("com.tavisto.shared.qr"); the first invite code read after a start is
// handed over once, on the GUI thread.
class QrScanner : public QObject {
    Q_OBJECT
    Q_PROPERTY(brelic::camera::CameraSession *session READ session CONSTANT)

public:
    using CodeHandler = std::function<void(QString)>;

    explicit QrScanner(QObject *parent = nullptr);
    explicit QrScanner(std::unique_ptr<CameraBackend> backend, QObject *parent = nullptr);
    ~QrScanner() override;

    CameraSession *session() const { return m_session; }

    // Takes the new handler, forgets any earlier hand-over, attaches the back
    // camera while the session has none, and starts the session.
    void start(CodeHandler onCode);
    // The same, handing the code to codeScanned().
    Q_INVOKABLE void start();
    // Stops the session; the handler and the hand-over stay as they are.
    Q_INVOKABLE void stop();

    // Tests: wait until the scanner's thread has run what was queued.
    void waitForQueue();
    CameraBackend *backend() const { return m_backend; }

signals:
    void codeScanned(const QString &code);

private:
    void readFrame(const QImage &frame);

    QThread m_thread;
    CameraBackend *m_backend = nullptr; // lives on m_thread
    CameraSession *m_session = nullptr;
    // Touched only on m_thread.
    CodeHandler m_onCode;
    bool m_handled = false;
};

} // namespace brelic::camera
