#pragma once

#include "Core/Reactive/Cancellable.h"
#include "Core/Reactive/Subjects.h"
#include "Domain/Enums.h"
#include "Domain/Photo.h"
#include "UI/Screens/Viewer/CarouselEvent.h"
#include "UI/Screens/Viewer/CarouselListModel.h"
#include "UI/Screens/Viewer/CarouselUiState.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic {
struct Services;
class AuthRepository;
class GroupRepository;
class PhotoRepository;
} // namespace brelic

namespace brelic::ui {

// The full-screen viewer of one roll: its photos under a filter, the person's
// reaction to the photo on screen, and the photo commands.
class CarouselViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Set once from QML before the component completes; the streams start then.
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY argumentsChanged)
    Q_PROPERTY(QString initialPhotoId READ initialPhotoIdText WRITE setInitialPhotoId NOTIFY argumentsChanged)
    Q_PROPERTY(QString filterRaw READ filterRaw WRITE setFilterRaw NOTIFY argumentsChanged)
    Q_PROPERTY(bool startsInSlideshow READ startsInSlideshow WRITE setStartsInSlideshow NOTIFY argumentsChanged)
    Q_PROPERTY(brelic::ui::CarouselUiState state READ state NOTIFY stateChanged)
    Q_PROPERTY(brelic::ui::CarouselListModel *photos READ photos CONSTANT)
    // The stored key of the person's reaction to the photo on screen; "" for none.
    Q_PROPERTY(QString currentReaction READ currentReactionKey NOTIFY currentReactionChanged)
    Q_PROPERTY(brelic::ui::CarouselEvent event READ event NOTIFY eventChanged)

public:
    // Over the services registered at start, or the given ones. Set the
    // arguments, then complete: the streams start once it has its roll.
    explicit CarouselViewModel(QObject *parent = nullptr);
    explicit CarouselViewModel(const Services &services, QObject *parent = nullptr);
    ~CarouselViewModel() override;

    void classBegin() override {}
    void componentComplete() override;

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id);
    const std::optional<QString> &initialPhotoId() const { return m_initialPhotoId; }
    QString initialPhotoIdText() const { return m_initialPhotoId.value_or(QString()); }
    void setInitialPhotoId(const QString &id);
    QString filterRaw() const { return m_filterRaw; }
    void setFilterRaw(const QString &raw);
    bool startsInSlideshow() const { return m_startsInSlideshow; }
    void setStartsInSlideshow(bool on);

    const CarouselUiState &state() const { return m_state; }
    CarouselListModel *photos() { return &m_model; }
    const std::optional<Reaction> &currentReaction() const { return m_currentReaction; }
    QString currentReactionKey() const { return m_currentReaction ? toStored(*m_currentReaction) : QString(); }
    const std::optional<CarouselEvent> &pendingEvent() const { return m_event; }
    CarouselEvent event() const { return m_event.value_or(CarouselEvent()); }

    // The id of the photo on screen; "" for none. Sending the same id again
    // listens to that photo anew.
    Q_INVOKABLE void setCurrentPhotoId(const QString &photoId);
    // The screen has shown the event.
    Q_INVOKABLE void clearEvent();

    Q_INVOKABLE void loadOlder();
    // `reaction`: a stored key; a key naming no reaction is ignored.
    Q_INVOKABLE void toggleReaction(const QString &photoId, const QString &reaction);
    void toggleReaction(const QString &photoId, Reaction reaction);
    // `caption`: a text, or null/undefined for none.
    Q_INVOKABLE void setCaption(const QString &photoId, const QVariant &caption);
    Q_INVOKABLE void deletePhoto(const QString &photoId);
    // The photo commands below act on the listed photo with that id.
    Q_INVOKABLE void download(const QString &photoId);
    Q_INVOKABLE void share(const QString &photoId);
    Q_INVOKABLE void toggleFavorite(const QString &photoId);
    Q_INVOKABLE void report(const QString &photoId, const QString &reason);
    Q_INVOKABLE bool canDelete(const QString &photoId) const;

    static constexpr const char *kSavedText = "Saved to your photos";
    static constexpr const char *kReportedText = "Reported — thanks for flagging it";

signals:
    void argumentsChanged();
    void stateChanged();
    void currentReactionChanged();
    void eventChanged();

private:
    void start();
    void assign(CarouselUiState next);
    void raise(CarouselEvent event);
    const Photo *listed(const QString &photoId) const;

    QCoro::Task<> runLoadOlder();
    QCoro::Task<> runReaction(QString photoId, std::optional<Reaction> reaction);
    QCoro::Task<> runCaption(QString photoId, std::optional<QString> caption);
    QCoro::Task<> runDelete(QString photoId);
    QCoro::Task<> runDownload(Photo photo);
    QCoro::Task<> runShare(Photo photo);
    QCoro::Task<> runFavorite(QString photoId, bool favorite);
    QCoro::Task<> runReport(QString photoId, QString reason);

    AuthRepository &m_auth;
    GroupRepository &m_groups;
    PhotoRepository &m_photos;
    QString m_groupId;
    std::optional<QString> m_initialPhotoId;
    QString m_filterRaw;
    bool m_startsInSlideshow = false;
    bool m_complete = false;
    bool m_started = false;

    CarouselUiState m_state;
    CarouselListModel m_model;
    std::optional<Reaction> m_currentReaction;
    std::optional<CarouselEvent> m_event;
    rx::CurrentValueSubject<std::optional<QString>> m_currentPhotoId{std::nullopt};
    rx::Cancellable m_stateSubscription;
    rx::Cancellable m_reactionSubscription;
};

} // namespace brelic::ui
