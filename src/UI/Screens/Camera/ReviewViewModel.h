#pragma once

#include "Core/AppError.h"
#include "UI/Screens/Camera/ReviewUiState.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic {
struct Services;
class PhotoRepository;
} // namespace brelic

namespace brelic::ui {

// the upload queue, after which the capture is deleted.
class ReviewViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brelic::ui::ReviewUiState state READ state NOTIFY stateChanged)
    // Set once, by the screen that creates it.
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(QUrl photoUrl READ photoUrl WRITE setPhotoUrl NOTIFY photoUrlChanged)
    // Milliseconds since 1970; QML numbers hold them exactly.
    Q_PROPERTY(double capturedAt READ capturedAtValue WRITE setCapturedAtValue NOTIFY capturedAtChanged)

public:
    // Over the services registered at start, or the given ones.
    explicit ReviewViewModel(QObject *parent = nullptr);
    explicit ReviewViewModel(const Services &services, QObject *parent = nullptr);

    const ReviewUiState &state() const { return m_state; }
    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &groupId);
    QUrl photoUrl() const { return m_photoUrl; }
    void setPhotoUrl(const QUrl &url);
    qint64 capturedAt() const { return m_capturedAt; }
    void setCapturedAt(qint64 capturedAt);
    double capturedAtValue() const { return double(m_capturedAt); }
    void setCapturedAtValue(double capturedAt);

    // An edit past the limit is refused whole: the caption keeps its old text.
    Q_INVOKABLE void onCaptionChange(const QString &caption);
    // Dropped while a hand-over runs.
    Q_INVOKABLE void shareToGroup();

signals:
    void stateChanged();
    void groupIdChanged();
    void photoUrlChanged();
    void capturedAtChanged();

private:
    QCoro::Task<> submit(QString groupId, QUrl photoUrl, std::optional<QString> caption, qint64 capturedAt);
    void publish() { emit stateChanged(); }

    PhotoRepository &m_photos;
    QString m_groupId;
    QUrl m_photoUrl;
    qint64 m_capturedAt = 0;
    ReviewUiState m_state;
    // Set in the caller's turn, before anything is awaited, so a second tap
    // in the same turn is dropped too.
    bool m_submitting = false;
};

} // namespace brelic::ui
