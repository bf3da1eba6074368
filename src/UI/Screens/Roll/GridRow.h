#pragma once

#include "UI/Screens/Roll/BulkProgress.h"
#include "Domain/PendingUpload.h"
#include "Domain/Photo.h"
#include "Domain/PhotoFilter.h"

#include <QList>
#include <QString>

namespace brelic::ui {

// One row of the roll's list. Only the fields of its kind are set.
struct GridRow {
    enum class Kind {
        bulk,
        failed,
        emptyFiltered,
        pending,
        section,
        hero,
        tiles,
        header,
        empty,
        uploadingHeader,
        loadingMore,
    };

    Kind kind = Kind::header;
    BulkProgress bulk;             // bulk
    int count = 0;                 // failed
    PhotoFilter filter;            // emptyFiltered
    QList<PendingUpload> uploads;  // pending (1 to 3)
    QString label;                 // section
    QString key;                   // pending, section, tiles
    QList<Photo> photos;           // hero (one), tiles (1 to 3)

    // Stable across rebuilds while the row shows the same things; unique in a list.
    QString id() const;
    // The kind as QML names it ("header", "tiles", ...).
    QString kindName() const;

    static GridRow make(Kind kind);

    bool operator==(const GridRow &) const = default;
};

} // namespace brelic::ui
