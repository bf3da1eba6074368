/*
 * Feeds rolls to the cards, either as groups or as maps that show() first turns into groups. Both
 * ways end in deliver(), which lets the keyed diff update the rows and then raises the revision.
 * data() and roleNames() give QML each row's fields by name.
 */
#include "UI/Screens/Home/RollListModel.h"

namespace brelic::ui {

RollListModel::RollListModel(QObject *parent) : KeyedListModel<Group>([](const Group &g) { return g.id; }, parent) {}

void RollListModel::show(const QVariantList &rolls)
{
    QList<Group> groups;
    for (const QVariant &v : rolls) {
        // A missing key reads as empty or 0. Maps without a "rollId" therefore share one key, and
        // the diff keeps just the first of them.
        const QVariantMap m = v.toMap();
        Group g;
        g.id = m.value(QStringLiteral("rollId")).toString();
        g.name = m.value(QStringLiteral("name")).toString();
        // The cover stays unset when its key is absent.
        if (m.contains(QStringLiteral("coverPhotoUrl")))
            g.coverPhotoUrl = m.value(QStringLiteral("coverPhotoUrl")).toString();
        g.memberCount = m.value(QStringLiteral("memberCount")).toLongLong();
        g.photoCount = m.value(QStringLiteral("photoCount")).toLongLong();
        g.lastActivityAt = m.value(QStringLiteral("lastActivityAt")).toLongLong();
        g.recentMemberPhotos = m.value(QStringLiteral("recentMemberPhotos")).toStringList();
        groups.append(g);
    }
    deliver(groups);
}

void RollListModel::deliver(const QList<Group> &groups)
{
    apply(groups);
    // Raised after apply(), so bindings that run again see the new rows, and raised even when the
    // diff found nothing to change.
    ++m_revision;
    emit revisionChanged();
}

QVariant RollListModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid or out-of-range indexes before at() uses the row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Group &g = at(index.row());
    switch (role) {
    case RollIdRole:
        return g.id;
    case Qt::DisplayRole:
    case NameRole:
        return g.name;
    case CoverPhotoUrlRole:
        return g.coverPhotoUrl.value_or(QString());
    case MemberCountRole:
        return g.memberCount;
    case PhotoCountRole:
        return g.photoCount;
    case LastActivityAtRole:
        return g.lastActivityAt;
    case RecentMemberPhotosRole:
        return QStringList(g.recentMemberPhotos);
    default:
        return {};
    }
}

QHash<int, QByteArray> RollListModel::roleNames() const
{
    // These names must stay equal to the keys show() reads.
    return {{RollIdRole, "rollId"},
            {NameRole, "name"},
            {CoverPhotoUrlRole, "coverPhotoUrl"},
            {MemberCountRole, "memberCount"},
            {PhotoCountRole, "photoCount"},
            {LastActivityAtRole, "lastActivityAt"},
            {RecentMemberPhotosRole, "recentMemberPhotos"}};
}

} // namespace brelic::ui
