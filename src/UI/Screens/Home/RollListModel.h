#pragma once

#include "Domain/Group.h"
#include "UI/Screens/Common/KeyedListModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The user's rolls as cards, keyed by roll id.
class RollListModel : public KeyedListModel<Group> {
    Q_OBJECT
    QML_ELEMENT
    // Counts deliveries: cards bind their relative times to it, so every new
    // list recomputes them as a redraw of the whole list would.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum Role {
        RollIdRole = Qt::UserRole + 1,
        NameRole,
        CoverPhotoUrlRole,
        MemberCountRole,
        PhotoCountRole,
        LastActivityAtRole,
        RecentMemberPhotosRole,
    };

    explicit RollListModel(QObject *parent = nullptr);
    // Shows rolls given as maps keyed by the role names (previews, pictures).
    Q_INVOKABLE void show(const QVariantList &rolls);
    // Applies a delivered list and counts it.
    void deliver(const QList<Group> &groups);
    int revision() const { return m_revision; }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void revisionChanged();

private:
    int m_revision = 0;
};

} // namespace brelic::ui
