/*
 * Offers activity events to views as rows with named roles. Events come in as maps through show(),
 * which converts them, or already typed through deliver(), where both paths meet. deliver() hands
 * the list to the keyed base model and then raises the revision, so the rows are already updated
 * when revisionChanged goes out.
 */
#include "UI/Screens/Activity/ActivityListModel.h"

#include "UI/Screens/Activity/ActivityTexts.h"

namespace brelic::ui {

// The key pairs group and event id, so events with the same id in two groups stay separate rows.
ActivityListModel::ActivityListModel(QObject *parent)
    : KeyedListModel<ActivityEvent, std::pair<QString, QString>>(
        [](const ActivityEvent &e) { return std::pair(e.groupId, e.id); }, parent)
{
    // count follows every change of the row count.
    connect(this, &QAbstractItemModel::rowsInserted, this, &ActivityListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ActivityListModel::countChanged);
}

// A missing key doesn't fail: texts become empty, numbers 0 and optional fields unset.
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
    // The type is matched in upper case; a text that matches nothing becomes unknown, so the event
    // still gets its row.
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
    // The revision rises with every delivery, even when the same events come again and no row
    // changes.
    ++m_revision;
    emit revisionChanged();
}

QVariant ActivityListModel::data(const QModelIndex &index, int role) const
{
    // Invalid, out-of-range, child and foreign indexes stop here, before at() is called with the
    // row.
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
        // The whole event goes in, as type, photoCount and reactionKey have no role of their own.
        return describeActivity(e);
    case ActorIdRole:
        return e.actorId;
    case ActorNameRole:
        return e.actorName;
    case ActorPhotoUrlRole:
        // An unset optional goes out as an empty text, so delegates always get a string for this
        // role.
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
    // Delegates reach roles by these names, so a new role needs an entry here as well as a case in
    // data(). The base names are not merged in, which leaves DisplayRole without a name.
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

} // namespace brelic::ui
