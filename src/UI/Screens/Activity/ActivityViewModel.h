#pragma once

#include "Domain/ActivityEvent.h"
#include "Core/Reactive/Cancellable.h"
#include "UI/Screens/Common/KeyedListModel.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace brelic {
struct Services;
}

namespace brelic::ui {

// The feed's sentence for one entry ("Maya added 3 photos to Goa").
QString describeActivity(const ActivityEvent &event);

// The feed, newest first, keyed by roll and entry id.
class ActivityListModel : public KeyedListModel<ActivityEvent, std::pair<QString, QString>> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Counts deliveries: rows bind their times to it, so every new feed
    // recomputes them as a rebuild of every row would.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum Role {
        EventIdRole = Qt::UserRole + 1,
        GroupIdRole,
        GroupNameRole,
        SentenceRole,
        ActorIdRole,
        ActorNameRole,
        ActorPhotoUrlRole,
        CreatedAtRole,
        PreviewPhotoUrlRole,
    };

    explicit ActivityListModel(QObject *parent = nullptr);
    // Shows entries given as maps keyed by the role names plus "type" (the
    // stored code), "photoCount" and "reactionKey" (previews, pictures).
    Q_INVOKABLE void show(const QVariantList &events);
    static ActivityEvent fromMap(const QVariantMap &map);
    // Applies a delivered feed and counts it.
    void deliver(const QList<ActivityEvent> &events);
    int revision() const { return m_revision; }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }

signals:
    void countChanged();
    void revisionChanged();

private:
    int m_revision = 0;
};

class ActivityViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brelic::ui::ActivityListModel *events READ model CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY eventsChanged)

public:
    static constexpr int kLimit = 60;

    // Over the services registered at start.
    explicit ActivityViewModel(QObject *parent = nullptr);
    explicit ActivityViewModel(const Services &services, QObject *parent = nullptr);
    ~ActivityViewModel() override;

    // The feed exactly as the repository last delivered it.
    const QList<ActivityEvent> &events() const { return m_model->items(); }
    ActivityListModel *model() const { return m_model; }
    bool isEmpty() const { return m_model->rowCount() == 0; }

signals:
    // After every delivery, also of an equal list.
    void eventsChanged();

private:
    ActivityListModel *m_model;
    rx::Cancellable m_subscription;
};

// A feed row's time for QML, against the clock when the row is built.
class ActivityTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ActivityTexts(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString relativeTime(qint64 createdAt) const;
};

} // namespace brelic::ui
