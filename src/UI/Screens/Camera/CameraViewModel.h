#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace brelic {
struct Services;
class PhotoRepository;
} // namespace brelic

namespace brelic::ui {

// The camera flow's own work: library picks made in the viewfinder go to the
// upload queue straight away, without review and without caption.
class CameraViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)

public:
    // Milliseconds since 1970; tests pin it.
    using Clock = std::function<qint64()>;
    // Queues staged picks as uploadFromGallery does.
    using Uploader = std::function<void(QList<QUrl>)>;

    // Over the services registered at start, or the given ones.
    explicit CameraViewModel(QObject *parent = nullptr);
    explicit CameraViewModel(const Services &services, QObject *parent = nullptr);
    // Tests pin the clock.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &groupId);

    // Staged picks (file URLs), queued one after the other, each with the time
    // it is queued; every staged file is removed after its attempt, whatever
    // the outcome. Returns at once; the work goes on after this object is gone.
    void uploadFromGallery(const QList<QUrl> &urls);
    // The same from QML: a list of file URLs (url values or their text).
    Q_INVOKABLE void uploadFromGallery(const QVariant &urls);
    // The same again, holding only copies: it still queues once this view
    // model is gone.
    Uploader uploader() const;
    // A capture no review shows any more: its file goes.
    Q_INVOKABLE void discardCapture(const QUrl &capture);

signals:
    void groupIdChanged();
    // Every pick has had its attempt (tests wait on it).
    void galleryUploadsDone();

private:
    PhotoRepository &m_photos;
    QString m_groupId;
    Clock m_clock;
};

} // namespace brelic::ui
