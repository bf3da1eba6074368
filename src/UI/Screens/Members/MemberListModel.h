#pragma once

#include "Domain/Member.h"
#include "UI/Screens/Common/KeyedListModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic::ui {

// The rows of the members list, keyed by uid and changed in place.
class MemberListModel : public KeyedListModel<Member> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        UidRole = Qt::UserRole + 1,
        NameRole,
        // The name, with " (you)" on the person's own row.
        DisplayNameRole,
        PhotoUrlRole,
        IsAdminRole,
        PhotoCountTextRole,
        IsMeRole,
        CanManageRole,
    };

    explicit MemberListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Moves, inserts, removes and changes rows until they match.
    void update(const QList<Member> &members, const std::optional<QString> &myUid, bool isAdmin);
    const QList<Member> &members() const { return items(); }

private:
    std::optional<QString> m_myUid;
    bool m_isAdmin = false;
};

} // namespace brelic::ui
