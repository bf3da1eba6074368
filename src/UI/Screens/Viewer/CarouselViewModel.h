#pragma once

#include "Core/AppError.h"
#include "Domain/Enums.h"
#include "Domain/Photo.h"
#include "Core/Reactive/Cancellable.h"
#include "Core/Reactive/Subjects.h"
#include "UI/Screens/Common/KeyedListModel.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic {
struct Services;
class AuthRepository;
class GroupRepository;
class PhotoRepository;
} // namespace brelic

namespace brelic::ui {

// The viewer's photos and the person's standing in the roll.
struct CarouselUiState {
    Q_GADGET
    QML_VALUE_TYPE(carouselUiState)
    Q_PROPERTY(bool isLoading READ getIsLoading)
    Q_PROPERTY(bool hasMoreToLoad READ getHasMoreToLoad)
    Q_PROPERTY(bool isAdmin READ getIsAdmin)
    Q_PROPERTY(QString myUid READ myUidText)
    Q_PROPERTY(int count READ count)
    Q_PROPERTY(bool isEmpty READ isEmpty)

public:
    QList<Photo> photos;
    std::optional<QString> myUid;
    bool isAdmin = false;
    bool isLoading = true;
    bool hasMoreToLoad = false;

    bool operator==(const CarouselUiState &) const = default;

    bool getIsLoading() const { return isLoading; }
    bool getHasMoreToLoad() const { return hasMoreToLoad; }
    bool getIsAdmin() const { return isAdmin; }
    QString myUidText() const { return myUid.value_or(QString()); }
    int count() const { return int(photos.size()); }
    bool isEmpty() const { return photos.isEmpty(); }

    // -1 when the id is not in the list.
    Q_INVOKABLE int indexOf(const QString &photoId) const;
    Q_INVOKABLE QString idAt(int index) const;
    // The photo with that id, else the first one; none for an empty list.
    const Photo *current(const QString &photoId) const;
    // The current photo as the bars draw it; an empty map for an empty list.
    Q_INVOKABLE QVariantMap currentPhoto(const QString &photoId) const;
    // Where the viewer opens: the given photo when it is listed, else the first.
    Q_INVOKABLE QString seedId(const QString &initialPhotoId) const;

    bool canDelete(const Photo &photo) const;
    // Only the uploader sets a caption.
    bool canEditCaption(const Photo &photo) const;
    bool isFavorite(const Photo &photo) const;
};

// The result of a finished command, shown once by the screen.
struct CarouselEvent {
    Q_GADGET
    QML_VALUE_TYPE(carouselEvent)
    // "" (none), "saved", "shareReady", "failed", "deleted".
    Q_PROPERTY(QString kind READ kindName)
    // What the snackbar says for saved and failed.
    Q_PROPERTY(QString snackText READ snackText)
    Q_PROPERTY(QString filePath READ filePath)
    Q_PROPERTY(QString caption READ captionText)

public:
    enum class Kind { none, saved, shareReady, failed, deleted };

    Kind kind = Kind::none;
    QString text;
    QUrl url;
    std::optional<QString> caption;
    std::optional<AppError> error;

    bool operator==(const CarouselEvent &) const = default;

    static CarouselEvent saved(QString text) { return {Kind::saved, std::move(text), {}, {}, {}}; }
    static CarouselEvent shareReady(QUrl url, std::optional<QString> caption)
    {
        return {Kind::shareReady, {}, std::move(url), std::move(caption), {}};
    }
    static CarouselEvent failed(AppError error) { return {Kind::failed, {}, {}, {}, std::move(error)}; }
    static CarouselEvent deleted() { return {Kind::deleted, {}, {}, {}, {}}; }

    QString kindName() const;
    QString snackText() const;
    QString filePath() const { return url.isLocalFile() ? url.toLocalFile() : QString(); }
    QString captionText() const { return caption.value_or(QString()); }
};

// The pages of the viewer, one per photo, keyed by photo id.
class CarouselPhotoModel : public KeyedListModel<Photo> {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PhotoIdRole = Qt::UserRole + 1,
        ImageUrlRole,
        ThumbnailUrlRole,
        AccessibleNameRole,
    };

    explicit CarouselPhotoModel(QObject *parent = nullptr);

    int count() const { return rowCount(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // An address only for text that is a valid absolute URL.
    static QUrl address(const QString &text);
    // The caption when there is one, else "Photo by " and the uploader.
    static QString accessibleName(const Photo &photo);

signals:
    void countChanged();
};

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
    Q_PROPERTY(brelic::ui::CarouselPhotoModel *photos READ photos CONSTANT)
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
    CarouselPhotoModel *photos() { return &m_model; }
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
    CarouselPhotoModel m_model;
    std::optional<Reaction> m_currentReaction;
    std::optional<CarouselEvent> m_event;
    rx::CurrentValueSubject<std::optional<QString>> m_currentPhotoId{std::nullopt};
    rx::Cancellable m_stateSubscription;
    rx::Cancellable m_reactionSubscription;
};

} // namespace brelic::ui
