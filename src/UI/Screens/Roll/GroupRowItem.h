#pragma once

#include "UI/Screens/Roll/GridRow.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

namespace brelic::ui {

// A row as the list shows it: the row and, per photo, what depends on the
// person looking (selected, starred by them), so a change of either reaches
// the row's delegate. Held behind a shared pointer: the list moves rows
// around often and a large roll has thousands of them.
struct GroupRowItem {
    struct Data {
        GridRow row;
        QList<bool> selected;
        QList<bool> favorite;
        bool operator==(const Data &) const = default;
    };

    QString id;
    QSharedPointer<const Data> data;

    const GridRow &row() const { return data->row; }
    friend bool operator==(const GroupRowItem &a, const GroupRowItem &b)
    {
        return a.id == b.id && (a.data == b.data || *a.data == *b.data);
    }
};

} // namespace brelic::ui

Q_DECLARE_TYPEINFO(brelic::ui::GroupRowItem, Q_RELOCATABLE_TYPE);
