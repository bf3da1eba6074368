#pragma once

// Fixture for the review pictures: the app-wide container on a temporary
// backend with Maya signed in and a roll of hers, real captured JPEGs, and
// reviews whose hand-over is held or refused.
// Pages reach it as the singleton CameraFlowPictures of Brelic.CameraFlowPictures.
#include "../PicturesFixture.h"
#include "../ScreenFixture.h"
#include "FlowFiles.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "UI/Screens/Camera/ReviewViewModel.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brelic::testing {

class CameraFlowPictures : public PicturesFixture {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static CameraFlowPictures *create(QQmlEngine *, QJSEngine *) { return shared<CameraFlowPictures>(); }

    Q_INVOKABLE QString roll() const { return m_roll; }
    // A fresh capture, as the camera writes it.
    Q_INVOKABLE QUrl capture();
    // A review whose hand-over never ends, and one the queue refuses.
    Q_INVOKABLE brelic::ui::ReviewViewModel *heldReview(const QUrl &photo, double capturedAt);
    Q_INVOKABLE brelic::ui::ReviewViewModel *refusedReview(const QUrl &photo, double capturedAt);

private:
    friend class PicturesFixture;
    CameraFlowPictures();

    std::unique_ptr<ScreenFixture> m_fixture;
    std::unique_ptr<FlowFiles> m_files;
    std::unique_ptr<PhotoRepository> m_held;
    std::unique_ptr<PhotoRepository> m_refusing;
    QString m_roll;
};

} // namespace brelic::testing
