#pragma once

#include "Domain/ActivityEvent.h"
#include "UI/Screens/Common/KeyedListModel.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace brelic::ui {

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

} // namespace brelic::ui
