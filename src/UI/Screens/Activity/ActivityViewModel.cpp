#include "UI/Screens/Activity/ActivityViewModel.h"

#include "Core/Clock.h"
#include "Core/TimeFormat.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Services.h"

namespace brelic::ui {

QString describeActivity(const ActivityEvent &e)
{
    switch (e.type) {
    case ActivityType::photosAdded:
        if (e.photoCount >= 2)
            return e.actorName + QStringLiteral(" added ") + QString::number(e.photoCount) + QStringLiteral(" photos")
                   + QStringLiteral(" to ") + e.groupName;
        return e.actorName + QStringLiteral(" added a photo to ") + e.groupName;
    case ActivityType::memberJoined:
        return e.actorName + QStringLiteral(" joined ") + e.groupName;
    case ActivityType::memberLeft:
        return e.actorName + QStringLiteral(" left ") + e.groupName;
    case ActivityType::reaction:
        return e.actorName + QStringLiteral(" reacted ") + e.reactionKey.value_or(QString())
               + QStringLiteral(" to your photo");
    case ActivityType::groupCreated:
        return e.actorName + QStringLiteral(" created ") + e.groupName;
    case ActivityType::unknown:
        break;
    }
    return e.actorName + QStringLiteral(" did something in ") + e.groupName;
}

ActivityListModel::ActivityListModel(QObject *parent)
    : KeyedListModel<ActivityEvent, std::pair<QString, QString>>(
          [](const ActivityEvent &e) { return std::pair(e.groupId, e.id); }, parent)
{
    // count follows every change of the row count.
    connect(this, &QAbstractItemModel::rowsInserted, this, &ActivityListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ActivityListModel::countChanged);
}

ActivityEvent ActivityListModel::fromMap(const QVariantMap &m)
{
    const auto text = [&m](const char *key) { return m.value(QLatin1String(key)).toString(); };
    const auto optionalText = [&m](const char *key) -> std::optional<QString> {
        const QString value = m.value(QLatin1String(key)).toString();
        return value.isEmpty() ? std::nullopt : std::optional(value);
    };
    ActivityEvent e;
    e.id = text("eventId");
    e.groupId = text("groupId");
    e.groupName = text("groupName");
    e.type = fromStored<ActivityType>(text("type").toUpper()).value_or(ActivityType::unknown);
    e.actorId = text("actorId");
    e.actorName = text("actorName");
    e.actorPhotoUrl = optionalText("actorPhotoUrl");
    e.createdAt = m.value(QStringLiteral("createdAt")).toLongLong();
    e.photoCount = m.value(QStringLiteral("photoCount")).toLongLong();
    e.previewPhotoUrl = optionalText("previewPhotoUrl");
    e.reactionKey = optionalText("reactionKey");
    return e;
}

void ActivityListModel::show(const QVariantList &events)
{
    QList<ActivityEvent> list;
    for (const QVariant &v : events)
        list.append(fromMap(v.toMap()));
    deliver(list);
}

void ActivityListModel::deliver(const QList<ActivityEvent> &events)
{
    apply(events);
    ++m_revision;
    emit revisionChanged();
}

QVariant ActivityListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ActivityEvent &e = at(index.row());
    switch (role) {
    case EventIdRole:
        return e.id;
    case GroupIdRole:
        return e.groupId;
    case GroupNameRole:
        return e.groupName;
    case Qt::DisplayRole:
    case SentenceRole:
        return describeActivity(e);
    case ActorIdRole:
        return e.actorId;
    case ActorNameRole:
        return e.actorName;
    case ActorPhotoUrlRole:
        return e.actorPhotoUrl.value_or(QString());
    case CreatedAtRole:
        return e.createdAt;
    case PreviewPhotoUrlRole:
        return e.previewPhotoUrl.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityListModel::roleNames() const
{
    return {{EventIdRole, "eventId"},
            {GroupIdRole, "groupId"},
            {GroupNameRole, "groupName"},
            {SentenceRole, "sentence"},
            {ActorIdRole, "actorId"},
            {ActorNameRole, "actorName"},
            {ActorPhotoUrlRole, "actorPhotoUrl"},
            {CreatedAtRole, "createdAt"},
            {PreviewPhotoUrlRole, "previewPhotoUrl"}};
}

ActivityViewModel::ActivityViewModel(QObject *parent) : ActivityViewModel(Services::instance(), parent) {}

ActivityViewModel::ActivityViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_model(new ActivityListModel(this))
{
    m_subscription = services.groups->observeActivity(kLimit).receiveOn(this).subscribe(
        [this](QList<ActivityEvent> events) {
            m_model->deliver(events);
            emit eventsChanged();
        });
}

ActivityViewModel::~ActivityViewModel() = default;

QString ActivityTexts::relativeTime(qint64 createdAt) const
{
    return TimeFormat::relative(createdAt, deviceNowMillis());
}

} // namespace brelic::ui
