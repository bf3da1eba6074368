/*
 * Presents a roll's members to QML, adding to each row what depends on who is looking. The
 * viewer's uid and admin flag are kept beside the rows, and data() combines them with the member
 * at each read. update() therefore has two jobs: diffing the members and announcing a changed
 * viewer.
 */
#include "UI/Screens/Members/MemberListModel.h"

namespace brelic::ui {

MemberListModel::MemberListModel(QObject *parent)
    : KeyedListModel<Member>([](const Member &m) { return m.uid; }, parent)
{
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Member &m = at(index.row());
    // While the viewer's uid is unknown, no row counts as theirs.
    const bool isMe = m_myUid && *m_myUid == m.uid;
    switch (role) {
    case UidRole:
        return m.uid;
    case Qt::DisplayRole:
    case NameRole:
        return m.name;
    case DisplayNameRole:
        return isMe ? m.name + QStringLiteral(" (you)") : m.name;
    case PhotoUrlRole:
        return m.photoUrl.value_or(QString());
    case IsAdminRole:
        return m.role == MemberRole::admin;
    case PhotoCountTextRole:
        return QStringLiteral("%1 %2")
            .arg(m.photoCount)
            .arg(m.photoCount == 1 ? QStringLiteral("photo") : QStringLiteral("photos"));
    case IsMeRole:
        return isMe;
    case CanManageRole:
        // Admins get no manage option on their own row.
        return m_isAdmin && !isMe;
    default:
        return {};
    }
}

QHash<int, QByteArray> MemberListModel::roleNames() const
{
    return {
        {UidRole, "uid"},           {NameRole, "name"},           {DisplayNameRole, "displayName"},
        {PhotoUrlRole, "photoUrl"}, {IsAdminRole, "isAdmin"},     {PhotoCountTextRole, "photoCountText"},
        {IsMeRole, "isMe"},         {CanManageRole, "canManage"},
    };
}

void MemberListModel::update(const QList<Member> &members, const std::optional<QString> &myUid, bool isAdmin)
{
    // The diff compares members alone, so a changed viewer goes unnoticed by it and needs the
    // signal below.
    apply(members);
    if (myUid != m_myUid || isAdmin != m_isAdmin) {
        m_myUid = myUid;
        m_isAdmin = isAdmin;
        // An empty list has no last row to name. The roles listed are those computed from the
        // viewer, so a new one must be added here too.
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1), {DisplayNameRole, IsMeRole, CanManageRole});
    }
}

} // namespace brelic::ui
